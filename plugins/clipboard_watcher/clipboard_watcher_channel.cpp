/*
 * Maps the watcher methods onto setWatching. "start" replies watcher_unavailable when
 * setWatching(true) returns false, "stop" succeeds whatever it returns, and other methods get
 * not-implemented.
 */
#include "plugins/clipboard_watcher/clipboard_watcher_channel.h"

namespace quillet::plugins {

void handleClipboardWatcherCall(const codec::MethodCall& call, codec::MethodResult& result,
                                const std::function<bool(bool on)>& setWatching,
                                const char* unavailable) {
  if (call.method == "start") {
    if (!setWatching(true)) return result.error("watcher_unavailable", unavailable);
    result.success();
  } else if (call.method == "stop") {
    setWatching(false);
    result.success();
  } else {
    result.notImplemented();
  }
}

}  // namespace quillet::plugins
