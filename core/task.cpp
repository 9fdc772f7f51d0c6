#include "core/task.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "core/errors.h"

namespace quillet {
namespace {

std::mutex handlerMutex;
UnhandledErrorHandler& handler() {
  static UnhandledErrorHandler instance;
  return instance;
}

// Coroutines run on the event-loop thread; the lock is for the rare task
// dropped elsewhere. Never destroyed: tasks may end after static objects.
std::mutex detachedMutex;
std::unordered_set<void*>& detachedTasks() {
  static auto* tasks = new std::unordered_set<void*>;
  return *tasks;
}

}  // namespace

std::size_t destroyDetachedTasks() {
  std::size_t destroyed = 0;
  // Destroying a task drops the tasks it was waiting for, which are then
  // detached in turn: go on until none is left.
  while (true) {
    void* address = nullptr;
    {
      std::lock_guard lock(detachedMutex);
      if (detachedTasks().empty()) break;
      auto first = detachedTasks().begin();
      address = *first;
      detachedTasks().erase(first);
    }
    std::coroutine_handle<>::from_address(address).destroy();
    ++destroyed;
  }
  return destroyed;
}

void setUnhandledErrorHandler(UnhandledErrorHandler newHandler) {
  std::lock_guard lock(handlerMutex);
  handler() = std::move(newHandler);
}

namespace detail {

void reportUnhandledError(std::exception_ptr error) noexcept {
  UnhandledErrorHandler current;
  {
    std::lock_guard lock(handlerMutex);
    current = handler();
  }
  try {
    if (current) {
      current(error);
      return;
    }
    std::fprintf(stderr, "Unhandled asynchronous error: %s\n",
                 describeError(error).toLocal8Bit().constData());
  } catch (...) {
    std::fputs("Unhandled asynchronous error\n", stderr);
  }
}

void noteDetached(std::coroutine_handle<> handle) {
  std::lock_guard lock(detachedMutex);
  detachedTasks().insert(handle.address());
}

void forgetDetached(std::coroutine_handle<> handle) noexcept {
  std::lock_guard lock(detachedMutex);
  detachedTasks().erase(handle.address());
}

}  // namespace detail
}  // namespace quillet
