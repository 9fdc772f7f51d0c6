// MainThreadQueue: runs closures in a later turn of the main thread's message
// loop, as the messenger's contract asks (handlers and replies never run
// inside the call that caused them).
//
// A message-only window receives one posted message per closure. Closures
// posted after the queue is gone, or still queued when it goes, are dropped
// without running; their captures are released either way.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

namespace quillet::engine::windows {

class MainThreadQueue {
 public:
  MainThreadQueue();
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  bool isValid() const;

  // A posting function that stays safe to call after the queue is destroyed.
  std::function<void(std::function<void()>)> poster() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quillet::engine::windows
