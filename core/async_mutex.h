// AsyncMutex: a lock for coroutines, handed out in the order it was asked for.
//
//   auto lock = co_await mutex.lock();   // held until `lock` goes out of scope
//
// Waiting does not block the event loop. When the holder releases the lock the
// next waiter is resumed in a later turn of the loop, never inside the release.
#pragma once

#include <cstddef>
#include <memory>

#include "core/task.h"

namespace quillet {

class AsyncMutex {
 public:
  class Lock {
   public:
    Lock() = default;
    Lock(Lock&& other) noexcept : state_(std::move(other.state_)) {}
    Lock& operator=(Lock&& other) noexcept;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { unlock(); }
    void unlock();
    bool ownsLock() const { return static_cast<bool>(state_); }

   private:
    friend class AsyncMutex;
    struct State;  // async_mutex.cpp
    explicit Lock(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  AsyncMutex();
  Task<Lock> lock();
  bool isLocked() const;
  std::size_t waiting() const;

 private:
  std::shared_ptr<Lock::State> state_;
};

}  // namespace quillet
