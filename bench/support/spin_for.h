// spinFor: runs the event loop until a task has ended without ever sleeping,
// and gives the task's value (or rethrows its failure).
//
// For figures of microseconds that a thread of the store answers: waitFor
// (core/wait.h) sleeps while no event comes, so each answer posted back
// would also pay for waking this thread, which costs about as much as the
// work measured and varies with the machine, while the bare references,
// which run on this thread, pay nothing of the kind.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

#include "core/task.h"
#include "core/wait.h"

namespace quillet::bench {

// Throws WaitTimedOut when the task has not ended within the limit.
template <typename T>
T spinFor(Task<T> task, std::chrono::milliseconds limit = std::chrono::minutes(2)) {
  const QDeadlineTimer deadline(limit);
  while (!task.isReady()) {
    if (deadline.hasExpired()) throw WaitTimedOut();
    QCoreApplication::processEvents();
  }
  return task.result();
}

}  // namespace quillet::bench
