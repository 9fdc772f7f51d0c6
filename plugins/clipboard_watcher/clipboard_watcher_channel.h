// The clipboard-change watcher's channels, the same on every platform.
//
// Channel "quillet/clipboard_watcher":
//   app -> host  "start"  (no arguments)  -> null: from now on every clipboard
//                                            change is reported; error
//                                            "watcher_unavailable" when the
//                                            system refuses to report them
//                "stop"   (no arguments)  -> null: no more reports
// Channel "quillet/clipboard_watcher/listener" (the app answers it):
//   host -> app  "onClipboardChanged" (no arguments, the reply is not waited
//                for): once per change
#pragma once

#include <functional>

#include "engine/codec/method_channel.h"

namespace quillet::plugins {

inline constexpr const char* kClipboardWatcherChannel = "quillet/clipboard_watcher";
inline constexpr const char* kClipboardWatcherListenerChannel =
    "quillet/clipboard_watcher/listener";

// Answers one call; setWatching starts or stops the reports and says whether
// that worked. unavailable is the message of "watcher_unavailable".
void handleClipboardWatcherCall(const codec::MethodCall& call, codec::MethodResult& result,
                                const std::function<bool(bool on)>& setWatching,
                                const char* unavailable);

}  // namespace quillet::plugins
