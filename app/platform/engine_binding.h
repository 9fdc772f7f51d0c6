// The app code's link to the engine: the context its entry point received,
// and the messenger every channel of the app goes through.
//
// The entry point binds the context first (bindEngine) and everything else
// finds it here. Tests bind no engine; they install an in-process messenger
// with ScopedInProcessMessenger and set fake handlers on it, the way the host
// and the plug-ins set theirs:
//
//   ScopedInProcessMessenger host;
//   codec::MethodChannel feedback(&host.messenger(), "...feedback");
//   feedback.setMethodCallHandler([](const auto& call, auto result) { ... });
#pragma once

#include "engine/codec/local_messenger.h"
#include "engine/embedding/app_interface.h"

namespace quillet {

// Binds the context the entry point received (nullptr unbinds). Event-loop
// thread only.
void bindEngine(engine::EngineContext* context);

// The bound context, or nullptr.
engine::EngineContext* boundEngine();

// The messenger of the app's channels: the one a test installed, else the
// bound engine's, else nullptr.
codec::BinaryMessenger* appMessenger();

// For tests: an in-process messenger on the app's event loop, installed as
// the app's messenger for the object's lifetime (the earlier one comes back
// afterwards).
class ScopedInProcessMessenger {
 public:
  ScopedInProcessMessenger();
  ~ScopedInProcessMessenger();
  ScopedInProcessMessenger(const ScopedInProcessMessenger&) = delete;
  ScopedInProcessMessenger& operator=(const ScopedInProcessMessenger&) = delete;

  codec::LocalMessenger& messenger() { return messenger_; }

 private:
  codec::LocalMessenger messenger_;
  codec::BinaryMessenger* previous_;
};

}  // namespace quillet
