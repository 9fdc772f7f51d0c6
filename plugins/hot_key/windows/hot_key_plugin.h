// The global hot-key plug-in, Windows version: keys that reach the app
// whichever program has the keyboard focus.
//
// Channel "quillet/hot_key":
//   app -> host  "register"   {"identifier": string, "key": {"keyCode": int
//                              (a Qt::Key)}, "modifiers": [string...] of "alt",
//                              "control", "shift", "meta", "scope": "system"}
//                             -> null; a hot key registered again under the
//                             same identifier replaces the earlier one
//                "unregister" {"identifier": string} -> null
//                "unregisterAll" (no arguments) -> null
// Channel "quillet/hot_key/events" (the app answers it):
//   host -> app  "onKeyDown" / "onKeyUp" {"identifier": string}
//
// Errors: "bad_arguments" (arguments of another shape), "unsupported_key"
// (a key or modifier the plug-in does not offer), "hot_key_unavailable"
// (another program holds the combination, or there is no window yet).
//
// A registration is a RegisterHotKey on the host's top-level window (one per
// distinct combination, shared by the identifiers that name it); WM_HOTKEY
// arrives through the engine's hook. Windows reports only the press: the
// release is found by watching the key's state on a short window timer.
#pragma once

namespace quillet::engine::windows {
class PluginRegistrar;
}

namespace quillet::plugins {

inline constexpr const char* kHotKeyChannel = "quillet/hot_key";
inline constexpr const char* kHotKeyEventsChannel = "quillet/hot_key/events";

void registerHotKeyPlugin(engine::windows::PluginRegistrar* registrar);

}  // namespace quillet::plugins
