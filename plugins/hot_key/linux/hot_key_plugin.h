// The global hot-key plug-in: keys that reach the app whichever program has
// the keyboard focus.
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
// (another program holds the combination, or there is no X server).
//
// A registration grabs the key on the root window (XGrabKey) for every state
// of Caps Lock and Num Lock; the key events arrive through the host's native
// event filter and the engine's hook.
#pragma once

namespace quillet::engine {
class PluginRegistrar;
}

namespace quillet::plugins {

inline constexpr const char* kHotKeyChannel = "quillet/hot_key";
inline constexpr const char* kHotKeyEventsChannel = "quillet/hot_key/events";

void registerHotKeyPlugin(engine::PluginRegistrar* registrar);

}  // namespace quillet::plugins
