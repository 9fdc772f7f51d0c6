// ScopedTask: work that a screen starts and that must not outlive it.
//
// A coroutine that returns ScopedTask belongs to its owner: the QObject that
// is its first parameter — for a member function of a QObject class, the
// object itself (`this`); for a lambda or a free function, the first
// parameter that is a QObject reference or pointer. The coroutine starts at
// once and runs without anybody waiting for it. When the owner is destroyed
// while the coroutine waits at a co_await, the coroutine is destroyed with it,
// there and then: the destructors of its locals run, nothing after the
// co_await does, and the result or failure it was waiting for is dropped. The
// task it was waiting for is dropped too, which lets that work run on to its
// end on its own (a write is not cut short; see task.h). So no continuation
// touches a deleted widget, and a screen leaves no waiting coroutine behind:
//
//   ScopedTask ClipPage::save() {        // ClipPage is a QWidget
//     co_await store_.update(clip);      // the page may be closed meanwhile
//     status_->setText(...);             // runs only while the page lives
//   }
//
//   auto load = [](QLabel* label, Task<QString> text) -> ScopedTask {
//     label->setText(co_await std::move(text));  // owner: label
//   };
//
// An owner destroyed by the coroutine's own code (between two co_awaits)
// cannot take the running coroutine with it: the coroutine ends at its next
// co_await instead, in the same way. A coroutine resumed after its owner went
// (by an awaiter that resumes at once) unwinds instead. The unwinding is an exception of a private
// type that does not derive from std::exception; a `catch (...)` in the body would stop it, so such
// a catch must rethrow. Any other failure that leaves the body goes to the unhandled-error handler
// of task.h, like a dropped Task's.
//
// Awaitable in the body: anything with await_ready/await_suspend/await_resume
// members (Task<T>, and so every awaitable of the core, which are tasks).
// Event-loop thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <type_traits>
#include <utility>

#include "core/task.h"

namespace quillet {

class ScopedTask {
 public:
  class promise_type;
};

namespace detail {

// Thrown into a scoped coroutine whose owner is gone.
struct ScopeGone {};

// The owner of a scoped coroutine, and whether the coroutine is waiting (and
// so may be destroyed when the owner goes) rather than running.
struct TaskScope {
  QPointer<QObject> owner;
  bool suspended = false;
};

template <typename T>
constexpr bool isOwnerArgument =
    std::is_base_of_v<QObject, std::remove_cvref_t<T>> ||
    (std::is_pointer_v<std::remove_cvref_t<T>> &&
     std::is_base_of_v<QObject, std::remove_pointer_t<std::remove_cvref_t<T>>>);

template <typename Awaiter>
class OwnerGuardedAwaiter {
 public:
  OwnerGuardedAwaiter(Awaiter& inner, TaskScope& scope) : inner_(inner), scope_(scope) {}

  bool await_ready() { return inner_.await_ready(); }
  template <typename Handle>
  std::coroutine_handle<> await_suspend(Handle handle) {
    if (scope_.owner.isNull()) {
      // The coroutine's own code destroyed its owner: end here.
      handle.destroy();
      return std::noop_coroutine();
    }
    // Set first: the inner awaiter may resume the coroutine before it returns,
    // so nothing of the frame may be touched after the call.
    scope_.suspended = true;
    using Result = decltype(inner_.await_suspend(handle));
    if constexpr (std::is_void_v<Result>) {
      inner_.await_suspend(handle);
      return std::noop_coroutine();
    } else if constexpr (std::is_same_v<Result, bool>) {
      return inner_.await_suspend(handle) ? std::coroutine_handle<>(std::noop_coroutine())
                                          : std::coroutine_handle<>(handle);
    } else {
      return inner_.await_suspend(handle);
    }
  }
  decltype(auto) await_resume() {
    scope_.suspended = false;
    if (scope_.owner.isNull()) {
      // Take the result so that a failure counts as seen, then unwind.
      try {
        static_cast<void>(inner_.await_resume());
      } catch (...) {
      }
      throw ScopeGone();
    }
    return inner_.await_resume();
  }

 private:
  Awaiter& inner_;
  TaskScope& scope_;
};

}  // namespace detail

class ScopedTask::promise_type {
 public:
  template <typename... Args>
  explicit promise_type(Args&... args) {
    static_assert((detail::isOwnerArgument<Args> || ...),
                  "a ScopedTask coroutine needs a QObject owner: be a member of a QObject class, "
                  "or take a QObject reference or pointer as a parameter");
    (takeOwner(args), ...);
    if (scope_.owner) {
      ownerGone_ = QObject::connect(scope_.owner, &QObject::destroyed, [this] {
        if (scope_.suspended) std::coroutine_handle<promise_type>::from_promise(*this).destroy();
      });
    }
  }
  ~promise_type() { QObject::disconnect(ownerGone_); }
  promise_type(const promise_type&) = delete;
  promise_type& operator=(const promise_type&) = delete;

  ScopedTask get_return_object() noexcept { return {}; }
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept {
    try {
      throw;
    } catch (const detail::ScopeGone&) {
      // The owner went: the work is dropped on purpose.
    } catch (...) {
      detail::reportUnhandledError(std::current_exception());
    }
  }

  template <typename Awaiter>
  detail::OwnerGuardedAwaiter<std::remove_reference_t<Awaiter>> await_transform(Awaiter&& awaiter) {
    return {awaiter, scope_};
  }

 private:
  template <typename Arg>
  void takeOwner(Arg& arg) {
    if (ownerTaken_) return;
    if constexpr (detail::isOwnerArgument<Arg>) {
      const QObject* owner;
      if constexpr (std::is_pointer_v<std::remove_cvref_t<Arg>>)
        owner = arg;
      else
        owner = &arg;
      scope_.owner = const_cast<QObject*>(owner);
      ownerTaken_ = true;
    }
  }

  detail::TaskScope scope_;
  QMetaObject::Connection ownerGone_;
  bool ownerTaken_ = false;
};

}  // namespace quillet
