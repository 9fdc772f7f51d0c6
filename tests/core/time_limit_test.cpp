// Waiting for a task at most a given time, and blocking calls on threads of
// their own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/awaitables.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/own_thread.h"
#include "core/time_limit.h"
#include "core/wait.h"

using namespace std::chrono_literals;

namespace quillet {
namespace {

// Covers three cases: a value within the limit passes through, a failure within the limit keeps
// its type, and a task that does not end within 20 ms gives TimeLimitExceeded.
TEST(TimeLimit, ValueOrFailureWithinTheLimitElseTimeLimitExceededAndTheTaskRunsOn) {
  EXPECT_EQ(waitFor(withTimeLimit([]() -> Task<int> { co_return 7; }(), 1s)), 7);
  EXPECT_THROW(waitFor(withTimeLimit(
                   []() -> Task<void> {
                     co_await delay(1ms);
                     throw FormatError(QStringLiteral("bad"));
                   }(),
                   10s)),
               FormatError);

  Completer<int> late;
  EXPECT_THROW(waitFor(withTimeLimit(late.task(), 20ms)), TimeLimitExceeded);
  late.complete(1);  // nobody waits any more; nothing happens
}

TEST(OwnThread, RunsOffTheLoopCountsUntilDeliveredAndKeepsTheFailure) {
  const auto loop = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable go;
  bool release = false;
  // The thread blocks on the condition variable until release is set, so it is still counted as
  // running at the next check.
  Task<std::thread::id> call = runOnOwnThread([&] {
    std::unique_lock lock(mutex);
    go.wait(lock, [&] { return release; });
    return std::this_thread::get_id();
  });
  EXPECT_EQ(ownThreadsRunning(), 1);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  go.notify_all();
  EXPECT_NE(waitFor(std::move(call)), loop);
  // After its value is delivered the thread is no longer counted, and the same holds for a thread
  // that failed.
  EXPECT_EQ(ownThreadsRunning(), 0);

  EXPECT_THROW(waitFor(runOnOwnThread([] { throw StateError(QStringLiteral("no")); })), StateError);
  EXPECT_EQ(ownThreadsRunning(), 0);
}

}  // namespace
}  // namespace quillet
