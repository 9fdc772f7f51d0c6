/*
 * Keeps a list of listener pointers and fans the plug-in's change reports out to them through a
 * handler on the listener channel. start() installs that handler before it asks the plug-in to
 * start, so the first report already finds it.
 */
#include "app/plugins/clipboard_watcher.h"

#include <algorithm>

namespace quillet {

ClipboardWatcher::ClipboardWatcher(codec::BinaryMessenger* messenger)
    : watcherChannel_("quillet/clipboard_watcher", messenger),
      listenerChannel_("quillet/clipboard_watcher/listener", messenger) {}

ClipboardWatcher::~ClipboardWatcher() {
  // Only a watcher that set the handler removes it, so one never started touches no messenger.
  if (answering_) listenerChannel_.removeMethodCallHandler();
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
  // A listener removed during the loop is skipped: each is checked against the live list before it
  // is called.
  for (ClipboardListener* listener : listeners)
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
      listener->onClipboardChanged();
}

Task<void> ClipboardWatcher::start() {
  listenerChannel_.setMethodCallHandler([this](codec::MethodCall call) -> Task<codec::Value> {
    if (call.method != "onClipboardChanged") throw MissingHandlerError(call.method, "listener");
    notifyListeners();
    co_return codec::Value();
  });
  answering_ = true;
  co_await watcherChannel_.invokeMethod("start");
}

Task<void> ClipboardWatcher::stop() {
  co_await watcherChannel_.invokeMethod("stop");
}

}  // namespace quillet
