// waitFor: runs the event loop until a task has ended. For tests, benchmarks
// and the few places outside coroutines that must have a result now.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <chrono>
#include <stdexcept>

#include "core/task.h"

namespace quillet {

class WaitTimedOut : public std::runtime_error {
 public:
  WaitTimedOut() : std::runtime_error("the task did not end in time") {}
};

// Processes events until the task ends or the timeout passes; gives the
// task's value or rethrows its failure. On a timeout the task runs on.
template <typename T>
T waitFor(Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  QDeadlineTimer deadline(timeout);
  while (!task.isReady()) {
    if (deadline.hasExpired()) throw WaitTimedOut();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return task.result();
}

// Processes events until pred() holds or the timeout passes; returns pred().
template <typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  QDeadlineTimer deadline(timeout);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

}  // namespace quillet
