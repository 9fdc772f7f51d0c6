/*
 * Tests the coroutine Task type and the tools built on it: tasks start eagerly, pass results and
 * errors to their awaiters, keep running when dropped or detached, and report failures nobody
 * awaits to the unhandled-error handler. Further tests cover background threads, waiting for Qt
 * signals, Completer, AsyncMutex and whenAll. LiveCounter locals inside coroutine bodies show
 * whether frames were freed. The tests drive the event loop with waitFor and waitUntil.
 */
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/async_mutex.h"
#include "core/awaitables.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/task.h"
#include "core/wait.h"
#include "core/when_all.h"

using namespace std::chrono_literals;

namespace quillet {
namespace {

// Counts live instances, so that a test sees whether a coroutine frame (which
// holds one as a local) was freed.
struct LiveCounter {
  // Shared by every test in the program; a test expecting 0 needs every frame from earlier tests
  // to be freed.
  static inline int live = 0;
  LiveCounter() { ++live; }
  // Copies count too, so a copied local cannot go unseen.
  LiveCounter(const LiveCounter&) { ++live; }
  ~LiveCounter() { --live; }
};

// Collects what the unhandled-error handler receives during one test.
class UnhandledErrors {
 public:
  UnhandledErrors() {
    // Each error is turned into text at once through describeError, so the test compares strings.
    setUnhandledErrorHandler(
        [this](std::exception_ptr e) { messages.push_back(describeError(e)); });
  }
  // Installs an empty handler, so later errors do not reach a vector that no longer exists.
  ~UnhandledErrors() { setUnhandledErrorHandler({}); }
  std::vector<QString> messages;
};

Task<int> answerAfter(std::chrono::milliseconds wait, int value) {
  co_await delay(wait);
  co_return value;
}

Task<int> failAfter(std::chrono::milliseconds wait) {
  // Lives in the frame until the throw unwinds it.
  LiveCounter local;
  co_await delay(wait);
  throw StateError(QStringLiteral("late failure"));
}

Task<int> sumOfNested(int depth) {
  // Each level adds 1 to the base case of 1, so sumOfNested(50) is 51.
  if (depth == 0) co_return co_await answerAfter(1ms, 1);
  int below = co_await sumOfNested(depth - 1);
  co_return below + 1;
}

TEST(Task, RunsEagerlyUntilTheFirstSuspension) {
  int steps = 0;
  auto body = [&]() -> Task<void> {
    ++steps;
    co_await delay(0ms);
    ++steps;
  };
  Task<void> task = body();
  // The body ran synchronously up to its first co_await, so steps is already 1 when the task is
  // returned.
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(task.isReady());
  waitFor(std::move(task));
  EXPECT_EQ(steps, 2);
}

TEST(Task, SynchronousCompletionIsReadyAtOnce) {
  auto body = []() -> Task<QString> { co_return QStringLiteral("now"); };
  Task<QString> task = body();
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(task.result(), QStringLiteral("now"));
}

TEST(Task, NestedAwaitsPassValuesUp) {
  EXPECT_EQ(waitFor(sumOfNested(50)), 51);
}

TEST(Task, LongChainOfAwaitersResumesWithoutGrowingTheStack) {
  // The innermost task ends from the event loop; each awaiter resumes the next
  // by symmetric transfer, so a long chain does not recurse on resumption.
  Completer<int> innermost;
  std::function<Task<int>(int)> chain = [&](int n) -> Task<int> {
    if (n == 0) co_return co_await innermost.task();
    co_return 1 + co_await chain(n - 1);
  };
  Task<int> top = chain(2000);
  EXPECT_FALSE(top.isReady());
  innermost.complete(0);
  EXPECT_EQ(waitFor(std::move(top)), 2000);
}

TEST(Task, FailureAfterSuspensionReachesTheAwaiter) {
  auto outer = []() -> Task<QString> {
    try {
      co_await failAfter(2ms);
    } catch (const StateError& e) {
      co_return e.message();
    }
    co_return QStringLiteral("no failure");
  };
  EXPECT_EQ(waitFor(outer()), QStringLiteral("late failure"));
  // A count of 0 shows that failAfter's frame was freed after its exception was passed on.
  EXPECT_EQ(LiveCounter::live, 0);
}

TEST(Task, FailureBeforeAnySuspensionIsDeliveredOnAwait) {
  auto failing = []() -> Task<int> {
    throw FormatError(QStringLiteral("at once"));
    // The unreachable co_return makes the lambda a coroutine, so the throw is stored in the task
    // instead of escaping the call.
    co_return 0;
  };
  Task<int> task = failing();
  EXPECT_TRUE(task.isReady());
  EXPECT_THROW(waitFor(std::move(task)), FormatError);
}

TEST(Task, DroppedTaskRunsToItsEndAndFreesItsFrame) {
  UnhandledErrors unhandled;
  bool finished = false;
  auto body = [&]() -> Task<void> {
    LiveCounter local;
    co_await delay(5ms);
    finished = true;
  };
  body().detach();
  { Task<void> dropped = body(); }
  // Both frames are still alive here, the detached one and the one whose Task was destroyed, and
  // both hold a counter.
  EXPECT_EQ(LiveCounter::live, 2);
  ASSERT_TRUE(waitUntil([&] { return LiveCounter::live == 0; }));
  EXPECT_TRUE(finished);
  EXPECT_TRUE(unhandled.messages.empty());
}

TEST(Task, DroppedFailingTaskReportsTheFailureOnce) {
  UnhandledErrors unhandled;
  detach(failAfter(1ms));
  ASSERT_TRUE(waitUntil([&] { return !unhandled.messages.empty(); }));
  // One more turn of the loop gives a duplicate report the chance to show up.
  QCoreApplication::processEvents();
  ASSERT_EQ(unhandled.messages.size(), 1u);
  // The "Bad state: " prefix is how describeError renders a StateError.
  EXPECT_EQ(unhandled.messages[0], QStringLiteral("Bad state: late failure"));
  EXPECT_EQ(LiveCounter::live, 0);
}

TEST(Task, AwaitedFailureIsNotReportedAsUnhandled) {
  UnhandledErrors unhandled;
  EXPECT_THROW(waitFor(failAfter(1ms)), StateError);
  EXPECT_TRUE(unhandled.messages.empty());
}

TEST(Task, ManyTasksInterleaveOnOneLoop) {
  std::vector<int> order;
  auto worker = [&](int id, int rounds) -> Task<void> {
    for (int i = 0; i < rounds; ++i) {
      order.push_back(id);
      co_await delay(0ms);
    }
  };
  std::vector<Task<void>> tasks;
  // 200 workers with 5 rounds each give 1000 entries.
  for (int id = 0; id < 200; ++id) tasks.push_back(worker(id, 5));
  waitFor(whenAll(std::move(tasks)));
  ASSERT_EQ(order.size(), 1000u);
  // Every task got its first turn before any got its second one.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(std::count(order.begin(), order.end(), 7), 5);
}

TEST(Task, DelaysEndInTheOrderOfTheirDeadlines) {
  std::vector<int> order;
  auto sleeper = [&](int ms) -> Task<void> {
    co_await delay(std::chrono::milliseconds(ms));
    order.push_back(ms);
  };
  std::vector<Task<void>> tasks;
  // Deadlines far enough apart that starting the four timers one after the
  // other, even in a slow (sanitized, loaded) build, cannot reorder them.
  for (int ms : {400, 50, 200, 100}) tasks.push_back(sleeper(ms));
  waitFor(whenAll(std::move(tasks)));
  EXPECT_EQ(order, (std::vector<int>{50, 100, 200, 400}));
}

TEST(Task, BackgroundWorkRunsOffTheLoopAndResumesOnIt) {
  const auto loopThread = std::this_thread::get_id();
  auto body = [&]() -> Task<bool> {
    auto workerThread = co_await runInBackground([] { return std::this_thread::get_id(); });
    // Requires both that the work ran on another thread and that the coroutine resumed on the loop
    // thread.
    co_return workerThread != loopThread&& std::this_thread::get_id() == loopThread;
  };
  EXPECT_TRUE(waitFor(body()));
}

TEST(Task, BackgroundFailureKeepsItsType) {
  auto body = []() -> Task<int> {
    // The FormatError thrown on the worker thread has to arrive as a FormatError, message
    // included.
    co_return co_await runInBackground(
        []() -> int { throw FormatError(QStringLiteral("bad bytes")); });
  };
  try {
    waitFor(body());
    FAIL() << "expected a failure";
  } catch (const FormatError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("bad bytes"));
  }
}

TEST(Task, VoidBackgroundWork) {
  std::atomic<int> ran{0};
  waitFor(runInBackground([&] { ran = 1; }));
  EXPECT_EQ(ran.load(), 1);
}

TEST(Task, WaitsForASignalAndItsArguments) {
  QTimer timer;
  QObject emitter;
  auto body = [&]() -> Task<QString> {
    // The signal's arguments arrive as a tuple, which is unpacked with a structured binding.
    auto [name] = co_await nextSignal(&emitter, &QObject::objectNameChanged);
    co_return name;
  };
  Task<QString> task = body();
  // The rename runs from the event loop after body has suspended on the signal.
  QTimer::singleShot(1, &emitter, [&] { emitter.setObjectName(QStringLiteral("renamed")); });
  EXPECT_EQ(waitFor(std::move(task)), QStringLiteral("renamed"));
}

TEST(Task, SenderDestroyedBeforeSignallingFailsTheWait) {
  auto* emitter = new QObject;
  auto body = [&]() -> Task<void> { co_await nextSignal(emitter, &QObject::objectNameChanged); };
  Task<void> task = body();
  // The emitter is deleted before it ever signals, which has to end the wait with SenderDestroyed.
  QTimer::singleShot(1, [&] { delete emitter; });
  EXPECT_THROW(waitFor(std::move(task)), SenderDestroyed);
}

TEST(Task, OnlyTheFirstSignalCounts) {
  QObject emitter;
  int resumed = 0;
  auto body = [&]() -> Task<void> {
    co_await nextSignal(&emitter, &QObject::objectNameChanged);
    ++resumed;
  };
  Task<void> task = body();
  emitter.setObjectName(QStringLiteral("a"));
  emitter.setObjectName(QStringLiteral("b"));
  // Both renames happen before the loop runs, yet the coroutine resumes once.
  waitFor(std::move(task));
  EXPECT_EQ(resumed, 1);
}

TEST(Completer, CompletesOnceAndResumesTheWaiter) {
  Completer<int> completer;
  Task<int> task = completer.task();
  EXPECT_FALSE(task.isReady());
  completer.complete(7);
  // Only the first completion counts; the second complete and the completeError are ignored.
  completer.complete(8);
  completer.completeError(std::make_exception_ptr(std::runtime_error("ignored")));
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(task.result(), 7);
}

TEST(Completer, DroppedWaiterIsFreedWhenCompleted) {
  Completer<void> completer;
  auto body = [&]() -> Task<void> {
    LiveCounter local;
    co_await completer.task();
  };
  body().detach();
  EXPECT_EQ(LiveCounter::live, 1);
  completer.complete();
  // The waiter resumes and its frame is freed inside complete() itself, without the event loop
  // running.
  EXPECT_EQ(LiveCounter::live, 0);
}

TEST(Task, WaitingTasksAreDestroyedWithWhatTheyWaitFor) {
  destroyDetachedTasks();  // whatever earlier tests of this program left waiting
  UnhandledErrors unhandled;
  Completer<int> reply;
  bool resumed = false;
  auto inner = [&]() -> Task<int> {
    LiveCounter local;
    co_return co_await reply.task();
  };
  auto outer = [&]() -> Task<void> {
    LiveCounter local;
    co_await inner();
    resumed = true;
  };
  // Outer waits on inner, which waits on reply, and nothing completes reply before the destruction
  // below.
  detach(outer());
  // A task that ends by itself leaves nothing to destroy.
  bool ended = false;
  Completer<void> quick;
  auto endsByItself = [&]() -> Task<void> {
    co_await quick.task();
    ended = true;
  };
  detach(endsByItself());
  // Completing resumes endsByItself inside this call, so the task is finished before the
  // assertion.
  quick.complete();
  ASSERT_TRUE(ended);
  // The two counters left are the locals of outer and inner.
  EXPECT_EQ(LiveCounter::live, 2);

  // The detached outer task, the inner one it waited for, and the completer's
  // own task that the inner one waited for.
  EXPECT_EQ(destroyDetachedTasks(), 3u);
  EXPECT_EQ(LiveCounter::live, 0);
  EXPECT_EQ(destroyDetachedTasks(), 0u);
  // The reply that comes too late resumes nothing (AddressSanitizer would
  // see a destroyed frame resumed).
  reply.complete(1);
  // Outer never resumed, and destruction itself reported no errors.
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(unhandled.messages.empty());
}

TEST(AsyncMutex, HandsTheLockOutInCallOrder) {
  AsyncMutex mutex;
  std::vector<QString> log;
  auto critical = [&](QString name, std::chrono::milliseconds hold) -> Task<void> {
    auto lock = co_await mutex.lock();
    log.push_back(name + QStringLiteral(" in"));
    co_await delay(hold);
    log.push_back(name + QStringLiteral(" out"));
  };
  std::vector<Task<void>> tasks;
  tasks.push_back(critical(QStringLiteral("a"), 10ms));
  tasks.push_back(critical(QStringLiteral("b"), 0ms));
  tasks.push_back(critical(QStringLiteral("c"), 1ms));
  // "a" took the lock at once; "b" and "c" were suspended waiting for it when they were created.
  EXPECT_EQ(mutex.waiting(), 2u);
  waitFor(whenAll(std::move(tasks)));
  // "b" holds the lock for a shorter time than "c", yet the lock goes out in the order lock() was
  // called.
  EXPECT_EQ(log, (std::vector<QString>{"a in", "a out", "b in", "b out", "c in", "c out"}));
  EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutex, ReleasedOnFailure) {
  AsyncMutex mutex;
  auto failing = [&]() -> Task<void> {
    // The lock object is a local of the frame, so unwinding the throw releases it.
    auto lock = co_await mutex.lock();
    co_await delay(1ms);
    throw StateError(QStringLiteral("inside"));
  };
  EXPECT_THROW(waitFor(failing()), StateError);
  EXPECT_FALSE(mutex.isLocked());
  auto next = [&]() -> Task<bool> {
    auto lock = co_await mutex.lock();
    co_return lock.ownsLock();
  };
  EXPECT_TRUE(waitFor(next()));
}

TEST(WhenAll, WaitsForAllThenFailsWithTheFirstFailure) {
  int finished = 0;
  auto ok = [&](std::chrono::milliseconds wait) -> Task<void> {
    co_await delay(wait);
    ++finished;
  };
  auto bad = [&](QString text, std::chrono::milliseconds wait) -> Task<void> {
    co_await delay(wait);
    ++finished;
    throw StateError(text);
  };
  std::vector<Task<void>> tasks;
  tasks.push_back(bad(QStringLiteral("first"), 5ms));
  tasks.push_back(ok(20ms));
  tasks.push_back(bad(QStringLiteral("second"), 1ms));
  try {
    waitFor(whenAll(std::move(tasks)));
    FAIL() << "expected a failure";
  } catch (const StateError& e) {
    // "second" fails sooner in time, yet the error reported belongs to the task that comes first
    // in the vector.
    EXPECT_EQ(e.message(), QStringLiteral("first"));
  }
  // whenAll waited for all three tasks, including the one that succeeds last, before it failed.
  EXPECT_EQ(finished, 3);
}

}  // namespace
}  // namespace quillet
