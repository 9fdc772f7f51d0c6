#include "core/task.h"

#include <cstdio>
#include <mutex>

#include "core/errors.h"

namespace quillet {
namespace {

std::mutex handlerMutex;
UnhandledErrorHandler& handler() {
  static UnhandledErrorHandler instance;
  return instance;
}

}  // namespace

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

}  // namespace detail
}  // namespace quillet
