#include "app/plugins/clipboard_watcher.h"

#include <algorithm>

#include "app/platform/platform_channel.h"

namespace quillet {

namespace {

const MethodChannel kWatcherChannel{"quillet/clipboard_watcher"};
const MethodChannel kListenerChannel{"quillet/clipboard_watcher/listener"};

}  // namespace

ClipboardWatcher& ClipboardWatcher::instance() {
  static ClipboardWatcher watcher;
  return watcher;
}

void ClipboardWatcher::addListener(ClipboardListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void ClipboardWatcher::removeListener(ClipboardListener* listener) {
  std::erase(listeners_, listener);
}

void ClipboardWatcher::notifyListeners() {
  // A copy: a listener may remove itself (or another) while it is called.
  const std::vector<ClipboardListener*> listeners = listeners_;
  for (ClipboardListener* listener : listeners)
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
      listener->onClipboardChanged();
}

Task<void> ClipboardWatcher::start() {
  kListenerChannel.setMethodCallHandler([this](codec::MethodCall call) -> Task<codec::Value> {
    if (call.method != "onClipboardChanged") throw MissingHandlerError(call.method, "listener");
    notifyListeners();
    co_return codec::Value();
  });
  co_await kWatcherChannel.invokeMethod("start");
}

Task<void> ClipboardWatcher::stop() {
  co_await kWatcherChannel.invokeMethod("stop");
}

}  // namespace quillet
