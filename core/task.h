// Task<T>: the result of an asynchronous operation of the app code.
//
// A function that returns Task<T> and uses co_await / co_return is a coroutine.
// Calling it starts it at once: the body runs in the caller's turn up to its
// first suspension, then continues from the event loop whenever the thing it
// waits for is ready. Awaiting the task (co_await) gives its value or rethrows
// its failure in the awaiting coroutine.
//
// Dropping a Task does not stop the work: like "start without waiting", the
// coroutine runs to its end and frees itself. A failure that nobody awaited is
// handed to the unhandled-error handler (see setUnhandledErrorHandler).
//
// Every coroutine of the app is resumed on the thread that runs the app's
// event loop; the awaitables in awaitables.h take care of hopping back to it.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillet {

template <typename T = void>
class Task;

// Receives every failure of a task that was dropped without being awaited.
// The default handler writes the failure to standard error.
using UnhandledErrorHandler = std::function<void(std::exception_ptr)>;
void setUnhandledErrorHandler(UnhandledErrorHandler handler);

// Destroys every dropped task that has not ended yet, together with
// everything it holds and the tasks it was waiting for, and gives how many
// were destroyed. For the end of the process, once the event loop has
// stopped: a task still waiting then (for a reply, a timer, a lock) would
// never be resumed, and its frame would be left behind. The tasks do not run
// on; their scopes end as if they had been cancelled at their wait.
std::size_t destroyDetachedTasks();

namespace detail {

void reportUnhandledError(std::exception_ptr error) noexcept;
// The dropped tasks that have not ended (for destroyDetachedTasks).
void noteDetached(std::coroutine_handle<> handle);
void forgetDetached(std::coroutine_handle<> handle) noexcept;

class PromiseBase {
 public:
  std::suspend_never initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
      PromiseBase& promise = self.promise();
      promise.done_ = true;
      if (promise.continuation_) return std::exchange(promise.continuation_, {});
      if (promise.detached_) {
        // Nobody holds the task any more: the frame frees itself.
        forgetDetached(self);
        if (promise.error_ && !promise.observed_) reportUnhandledError(promise.error_);
        self.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { error_ = std::current_exception(); }

  bool done_ = false;
  bool detached_ = false;  // the Task object is gone
  bool observed_ = false;  // somebody took the result or the failure
  std::coroutine_handle<> continuation_;
  std::exception_ptr error_;
};

template <typename T>
class Promise : public PromiseBase {
 public:
  Task<T> get_return_object() noexcept;
  template <typename U = T>
  requires std::is_convertible_v<U&&, T>
  void return_value(U&& value) { value_.emplace(std::forward<U>(value)); }
  T takeValue() { return std::move(*value_); }

 private:
  std::optional<T> value_;
};

template <>
class Promise<void> : public PromiseBase {
 public:
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void takeValue() {}
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  // True once the operation has ended, with a value or a failure.
  bool isReady() const noexcept { return handle_ && handle_.promise().done_; }
  bool isValid() const noexcept { return static_cast<bool>(handle_); }

  // Awaiting; one awaiter per task.
  bool await_ready() const noexcept { return isReady(); }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation_ = awaiting;
  }
  T await_resume() { return result(); }

  // The value of a finished task, or its failure rethrown.
  T result() {
    auto& promise = handle_.promise();
    promise.observed_ = true;
    if (promise.error_) std::rethrow_exception(promise.error_);
    return promise.takeValue();
  }

  // Lets the operation run on without anybody waiting for it.
  void detach() && { release(); }

 private:
  friend class detail::Promise<T>;
  explicit Task(Handle handle) noexcept : handle_(handle) {}

  void release() noexcept {
    if (!handle_) return;
    auto& promise = handle_.promise();
    if (promise.done_) {
      if (promise.error_ && !promise.observed_) detail::reportUnhandledError(promise.error_);
      handle_.destroy();
    } else {
      promise.detached_ = true;
      // A task dropped while somebody waited for it is dropped by the waiter,
      // whose frame is going away: there is nobody to resume any more, and
      // the waiter gave up the result, failure included.
      if (std::exchange(promise.continuation_, {})) promise.observed_ = true;
      detail::noteDetached(handle_);
    }
    handle_ = {};
  }

  Handle handle_;
};

// Starts an operation without waiting for it ("fire and forget").
template <typename T>
void detach(Task<T> task) {
  std::move(task).detach();
}

namespace detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

}  // namespace quillet
