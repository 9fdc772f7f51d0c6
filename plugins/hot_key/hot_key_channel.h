// The hot-key plug-in's channels, the same on every platform.
//
// Channel "quillet/hot_key":
//   app -> host  "register"   {"identifier": string, "key": {"keyCode": int
//                              (a Qt::Key)}, "modifiers": [string...] of "alt",
//                              "control", "shift", "meta", "scope": "system"}
//                             -> null; a hot key registered again under the
//                             same identifier replaces the earlier one
//                "unregister" {"identifier": string} -> null
//                "unregisterAll" (no arguments) -> null
// Channel "quillet/hot_key/events" (the app answers it; one channel name has
// one handler in the process):
//   host -> app  "onKeyDown" / "onKeyUp" {"identifier": string}
//
// Errors: "bad_arguments" (arguments of another shape), "unsupported_key"
// (a key or modifier the plug-in does not offer), "hot_key_unavailable"
// (another program holds the combination, or the system cannot take it).
#pragma once

#include <string>

#include "engine/codec/method_channel.h"
#include "plugins/hot_key/hot_key_request.h"

namespace quillet::plugins {

inline constexpr const char* kHotKeyChannel = "quillet/hot_key";
inline constexpr const char* kHotKeyEventsChannel = "quillet/hot_key/events";

// What a platform does with the calls.
class HotKeyRegistry {
 public:
  // Registers a well-formed request (replacing the one under its identifier)
  // and answers it: null or "unsupported_key" / "hot_key_unavailable".
  virtual void registerHotKey(const HotKeyRequest& request, codec::MethodResult& result) = 0;
  virtual void unregister(const std::string& identifier) = 0;
  virtual void unregisterAll() = 0;

 protected:
  ~HotKeyRegistry() = default;
};

// Answers one call: checks its arguments and hands it to the registry.
void handleHotKeyCall(HotKeyRegistry& registry, const codec::MethodCall& call,
                      codec::MethodResult& result);

}  // namespace quillet::plugins
