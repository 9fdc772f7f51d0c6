// sleepFor and sleepUntil: waitFor and waitUntil (core/wait.h) that sleep
// while no event comes.
//
// waitFor and waitUntil never sleep: Qt's timed processEvents returns as soon
// as nothing is pending, so they poll. They answer a little sooner on a quiet
// machine, but take a core for as long as they wait, which on a busy one
// slows the other threads of the process, those that the wait is for among
// them. These suit long runs beside other work, such as the fuzz targets.
// pred() must change only through events of this thread's loop (a task ends
// through one); the time limit is one too.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

#include "core/task.h"
#include "core/wait.h"

namespace quillet {

// Processes events until pred() holds or the timeout passes; returns pred().
template <typename Pred>
bool sleepUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(timeout);
  while (!pred()) {
    if (!limit.isActive()) return pred();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Processes events until the task ends; gives its value or rethrows its
// failure. Throws WaitTimedOut when the timeout passes first; the task runs on.
template <typename T>
T sleepFor(Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  if (!sleepUntil([&] { return task.isReady(); }, timeout)) throw WaitTimedOut();
  return task.result();
}

}  // namespace quillet
