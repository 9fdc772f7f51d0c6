#include "core/async_mutex.h"

#include <deque>

#include "core/awaitables.h"
#include "core/completer.h"

namespace quillet {

// Shared by the mutex and the lock that holds it, so that a lock may outlive
// its mutex.
struct AsyncMutex::Lock::State {
  bool locked = false;
  std::deque<Completer<void>> waiters;
};

AsyncMutex::AsyncMutex() : state_(std::make_shared<Lock::State>()) {}

Task<AsyncMutex::Lock> AsyncMutex::lock() {
  auto state = state_;
  if (state->locked) {
    Completer<void> turn;
    state->waiters.push_back(turn);
    co_await turn.task();  // ownership is handed over by unlock()
  } else {
    state->locked = true;
  }
  co_return Lock(state);
}

bool AsyncMutex::isLocked() const {
  return state_->locked;
}
std::size_t AsyncMutex::waiting() const {
  return state_->waiters.size();
}

AsyncMutex::Lock& AsyncMutex::Lock::operator=(Lock&& other) noexcept {
  if (this != &other) {
    unlock();
    state_ = std::move(other.state_);
  }
  return *this;
}

void AsyncMutex::Lock::unlock() {
  auto state = std::move(state_);
  if (!state) return;
  if (state->waiters.empty()) {
    state->locked = false;
    return;
  }
  Completer<void> next = std::move(state->waiters.front());
  state->waiters.pop_front();
  // Still locked: the next waiter owns it from here on.
  postToEventLoop([next]() mutable { next.complete(); });
}

}  // namespace quillet
