/*
 * One process-wide atomic counter, a function-local static made on first use, backs
 * ownThreadsRunning.
 */
#include "core/own_thread.h"

namespace quillet {

namespace detail {

std::atomic<int>& ownThreadCount() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace detail

int ownThreadsRunning() {
  return detail::ownThreadCount().load();
}

}  // namespace quillet
