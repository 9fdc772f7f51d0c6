// PluginRegistrar: what a platform plug-in gets from the engine when the host
// registers it (Engine::registrarForPlugin). One registrar per plug-in name;
// it lives as long as the engine.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/binary_messenger.h"

class QWidget;

namespace quillet::engine {

// Base of the plug-in objects the engine keeps alive (addPlugin).
class Plugin {
 public:
  virtual ~Plugin() = default;
};

// Sees a native event of the host's top-level window, forwarded by the host
// after its own filtering (Engine::handleTopLevelNativeEvent). Returns a result
// when it handled the event (nobody else sees it then), nullopt otherwise. On
// X11 eventType is "xcb_generic_event_t" and message an xcb_generic_event_t*.
using NativeEventDelegate =
    std::function<std::optional<qintptr>(const QByteArray& eventType, void* message)>;

class NativeEventDelegates;

class PluginRegistrar {
 public:
  PluginRegistrar(std::string name, codec::BinaryMessenger* messenger, QWidget* view,
                  NativeEventDelegates* delegates);
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  const std::string& name() const { return name_; }
  codec::BinaryMessenger* messenger() const { return messenger_; }
  // The engine's view (a child of the host window once the host embedded it).
  QWidget* view() const { return view_; }

  // Delegates are asked in the order they were registered; the id removes one.
  int registerNativeEventDelegate(NativeEventDelegate delegate);
  void unregisterNativeEventDelegate(int id);

  // Keeps plugin alive until the engine is destroyed (plug-ins go first, in
  // the reverse order of their addition).
  void addPlugin(std::unique_ptr<Plugin> plugin);

 private:
  std::string name_;
  codec::BinaryMessenger* messenger_;
  QWidget* view_;
  NativeEventDelegates* delegates_;
  std::vector<int> delegateIds_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

// The engine's ordered list of native event delegates.
class NativeEventDelegates {
 public:
  int add(NativeEventDelegate delegate);
  void remove(int id);
  // Offers the event to each delegate in order until one handles it.
  std::optional<qintptr> dispatch(const QByteArray& eventType, void* message) const;

 private:
  int nextId_ = 1;
  std::map<int, NativeEventDelegate> delegates_;
};

}  // namespace quillet::engine
