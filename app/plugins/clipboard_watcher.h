// The app's side of the clipboard-change watcher plug-in.
//
// Channel "quillet/clipboard_watcher": "start" and "stop" (no arguments,
// null reply). The plug-in reports each clipboard change the host lets
// through by calling "onClipboardChanged" (no arguments) on the channel
// "quillet/clipboard_watcher/listener"; the watcher then calls every
// listener's onClipboardChanged() once, without waiting for it, and answers
// null.
//
// The app's one watcher belongs to its AppServices (app/services); a test makes
// its own over a messenger with a fake plug-in.
#pragma once

#include <vector>

#include "app/platform/platform_channel.h"
#include "core/task.h"

namespace quillet {

class ClipboardListener {
 public:
  virtual void onClipboardChanged() = 0;

 protected:
  ~ClipboardListener() = default;
};

class ClipboardWatcher {
 public:
  // Over `messenger` (which must outlive the watcher), else over the app's
  // messenger at each call.
  explicit ClipboardWatcher(codec::BinaryMessenger* messenger = nullptr);
  // Stops answering the plug-in's reports (the plug-in keeps reporting).
  ~ClipboardWatcher();
  ClipboardWatcher(const ClipboardWatcher&) = delete;
  ClipboardWatcher& operator=(const ClipboardWatcher&) = delete;

  // Listeners are called in the order they were added; adding one twice
  // has no effect. Event-loop thread only.
  void addListener(ClipboardListener* listener);
  void removeListener(ClipboardListener* listener);

  // Asks the plug-in to start or stop reporting. Fail with the channel's
  // errors (StateError without an engine).
  Task<void> start();
  Task<void> stop();

 private:
  void notifyListeners();

  PlatformChannel watcherChannel_;
  PlatformChannel listenerChannel_;
  bool answering_ = false;
  std::vector<ClipboardListener*> listeners_;
};

}  // namespace quillet
