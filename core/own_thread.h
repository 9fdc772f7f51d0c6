// runOnOwnThread: runs a blocking call on a thread started for it alone.
//
// For calls that may block for many seconds (the host's exports wait for the
// network): they would hold a thread of the shared pool for that long, and the
// pool's end would wait for them when the program quits. The thread is
// detached; the result or failure comes back on the event loop, or is dropped
// when the application object is gone by then. fn works only on what it
// captured by value.
#pragma once

#include <atomic>
#include <thread>
#include <type_traits>

#include "core/awaitables.h"

namespace quillet {

// How many calls of runOnOwnThread have not yet handed their outcome back to
// the event loop (tests wait for none before they end).
int ownThreadsRunning();

namespace detail {

std::atomic<int>& ownThreadCount();

template <typename R>
Task<R> countedUntilDelivered(Task<R> work) {
  struct Count {
    Count() { ++ownThreadCount(); }
    ~Count() { --ownThreadCount(); }
  } count;
  if constexpr (std::is_void_v<R>) {
    co_await work;
  } else {
    co_return co_await work;
  }
}

}  // namespace detail

template <typename F>
auto runOnOwnThread(F fn) {
  return detail::countedUntilDelivered(
      runElsewhere([](auto job) { std::thread(std::move(job)).detach(); }, std::move(fn)));
}

}  // namespace quillet
