// Completer<T>: a task that some callback finishes later.
//
// The bridge from callback-style APIs (Qt signals, replies from another
// thread posted back to the event loop) to Task<T>. complete() and
// completeError() must be called on the event-loop thread; the awaiting
// coroutine resumes inside that call. Only the first completion counts.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "core/task.h"

namespace quillet {

template <typename T>
concept NotVoid = !std::is_void_v<T>;

template <typename T = void>
class Completer {
  struct Empty {};
  using Stored = std::conditional_t<std::is_void_v<T>, Empty, T>;

  struct State {
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    std::coroutine_handle<> waiter;
  };

  struct Awaiter {
    std::shared_ptr<State> state;
    // A waiting task destroyed before the completion (destroyDetachedTasks)
    // must not be resumed by it.
    ~Awaiter() {
      if (!state->done) state->waiter = {};
    }
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    Stored await_resume() {
      if (state->error) std::rethrow_exception(state->error);
      return std::move(*state->value);
    }
  };

 public:
  Completer() : state_(std::make_shared<State>()) {}

  bool isCompleted() const { return state_->done; }

  template <typename U = T>
  requires NotVoid<U>
  void complete(U value) {
    if (state_->done) return;
    state_->value.emplace(std::move(value));
    finish();
  }

  template <typename U = T>
  requires std::is_void_v<U>
  void complete() {
    if (state_->done) return;
    state_->value.emplace();
    finish();
  }

  void completeError(std::exception_ptr error) {
    if (state_->done) return;
    state_->error = std::move(error);
    finish();
  }

  // The task that ends when this completer is completed. Call it once.
  Task<T> task() const {
    auto state = state_;
    if constexpr (std::is_void_v<T>) {
      co_await Awaiter{state};
    } else {
      co_return co_await Awaiter{state};
    }
  }

 private:
  void finish() {
    // Keep the state alive while the waiter runs: it may drop the completer.
    auto state = state_;
    state->done = true;
    if (auto waiter = std::exchange(state->waiter, {})) waiter.resume();
  }

  std::shared_ptr<State> state_;
};

}  // namespace quillet
