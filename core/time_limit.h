// withTimeLimit: waits for a task at most a given time.
//
// The task is not stopped at the limit: it runs on, and its late value or
// failure is dropped. Event-loop thread only.
#pragma once

#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <type_traits>

#include "core/completer.h"
#include "core/errors.h"
#include "core/task.h"

namespace quillet {

// The limit of withTimeLimit passed before the task ended.
class TimeLimitExceeded : public AppError {
 public:
  explicit TimeLimitExceeded(std::chrono::milliseconds limit)
      : AppError(QStringLiteral("No result within %1 ms").arg(limit.count())) {}
  QString kind() const override { return QStringLiteral("TimeoutException"); }
};

namespace detail {

template <typename T>
Task<void> forwardResult(Task<T> task, Completer<T> completer) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      completer.complete();
    } else {
      completer.complete(co_await task);
    }
  } catch (...) {
    completer.completeError(std::current_exception());
  }
}

struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace detail

// The task's value or failure when it ends within `limit`, else
// TimeLimitExceeded.
template <typename T>
Task<T> withTimeLimit(Task<T> task, std::chrono::milliseconds limit) {
  Completer<T> completer;
  // Deleted later: the wait may end inside the timer's own signal.
  std::unique_ptr<QTimer, detail::DeleteLater> timer(new QTimer);
  timer->setSingleShot(true);
  QObject::connect(timer.get(), &QTimer::timeout, [completer, limit]() mutable {
    completer.completeError(std::make_exception_ptr(TimeLimitExceeded(limit)));
  });
  timer->start(limit);
  detail::forwardResult(std::move(task), completer).detach();
  if constexpr (std::is_void_v<T>) {
    co_await completer.task();
  } else {
    co_return co_await completer.task();
  }
}

}  // namespace quillet
