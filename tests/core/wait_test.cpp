// The waits of core/wait.h.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/completer.h"
#include "core/wait.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;

// While nothing happens the wait sleeps: it looks at its condition once per
// tick (and a few times more), where a polling wait would look thousands of
// times and take a core from the threads it waits for.
TEST(WaitTest, AQuietWaitSleepsAndLooksAgainOnlyNowAndThen) {
  int looks = 0;
  constexpr auto timeout = 300ms;
  EXPECT_FALSE(waitUntil(
      [&] {
        ++looks;
        return false;
      },
      timeout));
  EXPECT_LE(looks, 3 * (timeout / kLookAgain));
}

// A condition that another thread changes without an event of this thread's
// loop is seen all the same.
TEST(WaitTest, SeesAConditionAnotherThreadChangesWithoutAnEvent) {
  std::atomic<bool> set{false};
  std::thread setter([&] {
    std::this_thread::sleep_for(50ms);
    set = true;
  });
  EXPECT_TRUE(waitUntil([&] { return set.load(); }));
  setter.join();
}

TEST(WaitTest, WaitForGivesTheValueOrTheFailureOrTimesOut) {
  Completer<int> value;
  QTimer::singleShot(20ms, [&] { value.complete(7); });
  EXPECT_EQ(waitFor(value.task()), 7);

  Completer<int> failure;
  QTimer::singleShot(
      20ms, [&] { failure.completeError(std::make_exception_ptr(std::runtime_error("refused"))); });
  EXPECT_THROW(waitFor(failure.task()), std::runtime_error);

  Completer<int> never;
  EXPECT_THROW(waitFor(never.task(), 50ms), WaitTimedOut);
}

}  // namespace
}  // namespace quillet
