// waitFor and waitUntil: run the event loop until a task has ended or a
// condition holds. For tests, benchmarks and the few places outside
// coroutines that must have a result now.
//
// They sleep while no event comes, so that a long wait takes no core from
// the threads it waits for (on a busy machine a polling wait slows them, and
// with them itself). A condition that another thread changes without an
// event of this thread's loop is looked at again every kLookAgain: such a
// change is seen that late at most, and a quiet wait wakes that often.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <stdexcept>

#include "core/task.h"

namespace quillet {

class WaitTimedOut : public std::runtime_error {
 public:
  WaitTimedOut() : std::runtime_error("the task did not end in time") {}
};

inline constexpr std::chrono::milliseconds kLookAgain(10);

// Processes events until pred() holds or the timeout passes; returns pred().
template <typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  if (pred()) return true;
  const QDeadlineTimer deadline(timeout);
  // Its ticks wake the sleeping loop: to look again, and to end in time.
  QTimer lookAgain;
  lookAgain.start(kLookAgain);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Processes events until the task ends or the timeout passes; gives the
// task's value or rethrows its failure. On a timeout it throws WaitTimedOut,
// and the task runs on.
template <typename T>
T waitFor(Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  if (!waitUntil([&] { return task.isReady(); }, timeout)) throw WaitTimedOut();
  return task.result();
}

}  // namespace quillet
