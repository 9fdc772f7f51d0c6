// ScopedTask: work that a screen starts and that must not outlive it.
//
// A coroutine that returns ScopedTask belongs to its owner: the QObject that
// is its first parameter — for a member function of a QObject class, the
// object itself (`this`); for a lambda or a free function, the first
// parameter that is a QObject reference or pointer. The coroutine starts at
// once and runs without anybody waiting for it. Each time it resumes after a
// co_await, it first checks its owner: when the owner has been destroyed in
// the meantime, the rest of the body does not run. The coroutine unwinds
// instead — the destructors of its locals run, nothing after the co_await
// does — and the result or failure it was waiting for is dropped. So no
// continuation touches a deleted widget:
//
//   ScopedTask ClipPage::save() {        // ClipPage is a QWidget
//     co_await repository_.update(clip); // the page may be closed meanwhile
//     status_->setText(...);             // runs only while the page lives
//   }
//
//   auto load = [](QLabel* label, Task<QString> text) -> ScopedTask {
//     label->setText(co_await std::move(text));  // owner: label
//   };
//
// The unwinding is an exception of a private type that does not derive from
// std::exception; a `catch (...)` in the body would stop it, so such a catch
// must rethrow. Any other failure that leaves the body goes to the unhandled-
// error handler of task.h, like a dropped Task's.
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

template <typename T>
constexpr bool isOwnerArgument =
    std::is_base_of_v<QObject, std::remove_cvref_t<T>> ||
    (std::is_pointer_v<std::remove_cvref_t<T>> &&
     std::is_base_of_v<QObject, std::remove_pointer_t<std::remove_cvref_t<T>>>);

template <typename Awaiter>
class OwnerGuardedAwaiter {
 public:
  OwnerGuardedAwaiter(Awaiter& inner, const QPointer<QObject>& owner)
      : inner_(inner), owner_(owner) {}

  bool await_ready() { return inner_.await_ready(); }
  template <typename Handle>
  decltype(auto) await_suspend(Handle handle) {
    return inner_.await_suspend(handle);
  }
  decltype(auto) await_resume() {
    if (owner_.isNull()) {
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
  const QPointer<QObject>& owner_;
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
  }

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
  detail::OwnerGuardedAwaiter<std::remove_reference_t<Awaiter>> await_transform(
      Awaiter&& awaiter) {
    return {awaiter, owner_};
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
      owner_ = const_cast<QObject*>(owner);
      ownerTaken_ = true;
    }
  }

  QPointer<QObject> owner_;
  bool ownerTaken_ = false;
};

}  // namespace quillet
