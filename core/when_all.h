// whenAll: waits for several tasks that already run side by side.
#pragma once

#include <exception>
#include <vector>

#include "core/task.h"

namespace quillet {

// Waits until every task has ended; then fails with the first failure (in the
// order of the list) if any failed. All tasks run to their end either way.
inline Task<void> whenAll(std::vector<Task<void>> tasks) {
  std::exception_ptr firstError;
  for (auto& task : tasks) {
    try {
      co_await task;
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace quillet
