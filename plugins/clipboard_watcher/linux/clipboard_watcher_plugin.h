// The clipboard-change watcher plug-in.
//
// Channel "quillet/clipboard_watcher":
//   app -> host  "start"  (no arguments)  -> null: from now on every change of
//                                            the clipboard's owner is reported
//                "stop"   (no arguments)  -> null: no more reports
// Channel "quillet/clipboard_watcher/listener" (the app answers it):
//   host -> app  "onClipboardChanged" (no arguments, the reply is not waited
//                for): once per change the host lets through
//
// The calls to the app travel on a channel of their own: one channel name has
// one handler in the process, and the plug-in's handler holds the first.
//
// The plug-in asks the X server for XFixes selection-owner notifications on
// the host's top-level window. They reach it through the host's native event
// filter, which drops repeated notifications of one change (the same owner
// and owner timestamp) before the engine's hook offers them to the plug-ins.
#pragma once

namespace quillet::engine {
class PluginRegistrar;
}

namespace quillet::plugins {

inline constexpr const char* kClipboardWatcherChannel = "quillet/clipboard_watcher";
inline constexpr const char* kClipboardWatcherListenerChannel =
    "quillet/clipboard_watcher/listener";

void registerClipboardWatcherPlugin(engine::PluginRegistrar* registrar);

}  // namespace quillet::plugins
