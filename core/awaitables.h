// What a coroutine can wait for: a timer, work on a background thread, a Qt
// signal. All of them resume the coroutine on the event-loop thread. (A
// network reply: core/network_reply.h, which alone needs Qt Network.)
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>

#include "core/completer.h"
#include "core/task.h"
#include "core/thread_hand_over.h"

namespace quillet {

// Runs fn on the event-loop thread in a later turn of the loop. Safe to call
// from any thread; dropped when the application object is gone.
void postToEventLoop(std::function<void()> fn);

// Waits the given time on the event loop. A zero delay still yields to the loop.
Task<void> delay(std::chrono::milliseconds duration);

// Hands a job to `start`, which runs it on some other thread, and gives back
// fn's result or its failure on the event-loop thread. The job hands its
// share of the completer on with the outcome, so that the completion state,
// which the event loop fills and reads, never ends on the other thread.
template <typename Start, typename F>
auto runElsewhere(Start&& start, F fn) -> Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  Completer<R> completer;
  auto work = std::make_shared<F>(std::move(fn));
  start([completer, work]() mutable {
    std::exception_ptr failure;
    try {
      if constexpr (std::is_void_v<R>) {
        (*work)();
        postToEventLoop([completer = std::move(completer)]() mutable { completer.complete(); });
      } else {
        auto result = std::make_shared<R>((*work)());
        postToEventLoop([completer = std::move(completer), result]() mutable {
          completer.complete(std::move(*result));
        });
      }
      return;
    } catch (...) {
      failure = std::current_exception();
    }
    // Handed on only once the handler has let go of the exception: this
    // thread then holds no share of it that it could drop after the event
    // loop has read it and let go of its own.
    postToEventLoop([completer = std::move(completer), error = std::move(failure)]() mutable {
      completer.completeError(error);
    });
  });
  return completer.task();
}

// Starts fn on a thread of the global thread pool, for work whose end nobody
// waits for (freeing a large value off the event loop). fn works on what it
// captured (by value).
template <typename F>
void startInThreadPool(F fn) {
  QThreadPool::globalInstance()->start(handedOver(std::move(fn)));
}

// Runs fn on a thread of the global thread pool and gives back its result or
// its failure on the event-loop thread. fn must not touch state that the event
// loop uses; it works on what it captured (by value).
template <typename F>
auto runInBackground(F fn) -> Task<std::invoke_result_t<F&>> {
  return runElsewhere([](auto job) { startInThreadPool(std::move(job)); }, std::move(fn));
}

// Raised in a coroutine that waited for a signal of an object that was
// destroyed before it emitted.
class SenderDestroyed : public std::runtime_error {
 public:
  SenderDestroyed() : std::runtime_error("the object was destroyed before it signalled") {}
};

namespace detail {

// The arguments a signal passes on: all of them, without the trailing private
// tag (an empty struct) that Qt adds to signals only the class may emit.
template <typename... Args>
struct SignalArguments {
  using Tuple = std::tuple<std::decay_t<Args>...>;
};
template <typename... Args>
concept EndsInPrivateTag =
    sizeof...(Args) > 0 &&
    std::is_empty_v<std::decay_t<std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>>>;
template <typename... Args>
requires EndsInPrivateTag<Args...>
struct SignalArguments<Args...> {
  template <std::size_t... I>
  static auto allButLast(std::index_sequence<I...>)
      -> std::tuple<std::decay_t<std::tuple_element_t<I, std::tuple<Args...>>>...>;
  using Tuple = decltype(allButLast(std::make_index_sequence<sizeof...(Args) - 1>()));
};

template <typename Tuple>
struct SignalWaiter;
template <typename... Values>
struct SignalWaiter<std::tuple<Values...>> {
  template <typename Sender, typename Signal>
  static Task<std::tuple<Values...>> wait(Sender* sender, Signal signal) {
    using Result = std::tuple<Values...>;
    Completer<Result> completer;
    auto connections =
        std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    auto disconnectBoth = [connections] {
      QObject::disconnect(connections->first);
      QObject::disconnect(connections->second);
    };
    connections->first = QObject::connect(
        sender, signal, sender, [completer, disconnectBoth](const Values&... values) mutable {
          disconnectBoth();
          completer.complete(Result(values...));
        });
    connections->second =
        QObject::connect(sender, &QObject::destroyed, [completer, disconnectBoth]() mutable {
          disconnectBoth();
          completer.completeError(std::make_exception_ptr(SenderDestroyed()));
        });
    return completer.task();
  }
};

}  // namespace detail

// Waits for the next emission of sender's signal and gives its arguments as a
// tuple (an empty tuple for a signal without arguments). Fails with
// SenderDestroyed when the sender is destroyed first.
template <typename Sender, typename Owner, typename... Args>
requires std::is_base_of_v<Owner, Sender>
auto nextSignal(Sender* sender, void (Owner::*signal)(Args...)) {
  using Tuple = typename detail::SignalArguments<Args...>::Tuple;
  return detail::SignalWaiter<Tuple>::wait(sender, signal);
}

}  // namespace quillet
