// The clipboard-change watcher plug-in, Windows version.
//
// Channel "quillet/clipboard_watcher":
//   app -> host  "start"  (no arguments)  -> null: from now on every clipboard
//                                            change is reported; error
//                                            "watcher_unavailable" when the
//                                            system refuses the listener
//                "stop"   (no arguments)  -> null: no more reports
// Channel "quillet/clipboard_watcher/listener" (the app answers it):
//   host -> app  "onClipboardChanged" (no arguments, the reply is not waited
//                for): once per change the host lets through
//
// "start" makes the system send WM_CLIPBOARDUPDATE to the host's top-level
// window (AddClipboardFormatListener). The host drops repeated notifications
// of one clipboard content (same sequence number) before the engine's hook
// offers the message to this plug-in.
#pragma once

namespace quillet::engine::windows {
class PluginRegistrar;
}

namespace quillet::plugins {

inline constexpr const char* kClipboardWatcherChannel = "quillet/clipboard_watcher";
inline constexpr const char* kClipboardWatcherListenerChannel =
    "quillet/clipboard_watcher/listener";

void registerClipboardWatcherPlugin(engine::windows::PluginRegistrar* registrar);

}  // namespace quillet::plugins
