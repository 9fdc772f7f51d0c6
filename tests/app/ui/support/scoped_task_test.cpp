#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/ui/support/scoped_task.h"
#include "core/completer.h"

namespace quillet {
namespace {

// Counts its destruction, as a local of a coroutine.
struct Tracked {
  explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
  ~Tracked() { ++*destroyed_; }
  int* destroyed_;
};

// A member coroutine: its owner is the object itself.
class Screen : public QObject {
 public:
  ScopedTask showWhenReady(Task<QString> text, int* destroyed) {
    Tracked local(destroyed);
    shown = co_await std::move(text);
    ++steps;
  }
  QString shown;
  int steps = 0;
};

class ScopedTaskTest : public testing::Test {
 protected:
  ScopedTaskTest() {
    setUnhandledErrorHandler([this](std::exception_ptr) { ++unhandled; });
  }
  ~ScopedTaskTest() override { setUnhandledErrorHandler({}); }
  int unhandled = 0;
};

TEST_F(ScopedTaskTest, ResumesWhileTheOwnerLives) {
  Screen screen;
  Completer<QString> text;
  int destroyed = 0;
  screen.showWhenReady(text.task(), &destroyed);
  EXPECT_EQ(screen.steps, 0);
  text.complete("ready");
  EXPECT_EQ(screen.shown, "ready");
  EXPECT_EQ(screen.steps, 1);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ScopedTaskTest, OwnerGoneDropsTheRestAndItsResult) {
  auto screen = std::make_unique<Screen>();
  Screen* freed = screen.get();
  int destroyed = 0;
  Completer<QString> text;
  Completer<QString> failing;
  screen->showWhenReady(text.task(), &destroyed);
  screen->showWhenReady(failing.task(), &destroyed);
  screen.reset();
  // Gone with their owner, although what they wait for has not come.
  EXPECT_EQ(destroyed, 2);
  // Nothing is resumed, so nothing touches the freed screen (AddressSanitizer
  // would say).
  text.complete("too late");
  failing.completeError(std::make_exception_ptr(std::runtime_error("lost")));
  EXPECT_EQ(unhandled, 0);  // the dropped failure is nobody's concern
  (void)freed;
}

TEST_F(ScopedTaskTest, OwnerGoneLetsTheAwaitedWorkRunToItsEnd) {
  auto screen = std::make_unique<Screen>();
  int destroyed = 0;
  bool written = false;
  Completer<void> reply;
  auto save = [](Completer<void> reply, bool* written) -> Task<QString> {
    co_await reply.task();
    *written = true;
    co_return "saved";
  };
  screen->showWhenReady(save(reply, &written), &destroyed);
  screen.reset();
  EXPECT_EQ(destroyed, 1);
  reply.complete();
  EXPECT_TRUE(written);
  EXPECT_EQ(unhandled, 0);
}

TEST_F(ScopedTaskTest, OwnerDestroyedByTheBodyEndsItAtItsNextWait) {
  auto closeThenWait = [](QLabel* owner, Task<QString> text, int* destroyed) -> ScopedTask {
    Tracked local(destroyed);
    delete owner;
    co_await std::move(text);
    ADD_FAILURE() << "ran on after its owner was destroyed";
  };
  int destroyed = 0;
  Completer<QString> never;
  closeThenWait(new QLabel, never.task(), &destroyed);
  EXPECT_EQ(destroyed, 1);

  // Already there: the wait does not suspend, and the body unwinds instead.
  Completer<QString> ready;
  ready.complete("ready");
  closeThenWait(new QLabel, ready.task(), &destroyed);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(unhandled, 0);
}

TEST_F(ScopedTaskTest, LambdaOwnerAndRealFailures) {
  auto* label = new QLabel;
  QPointer<QLabel> guard(label);
  auto set = [](QLabel* target, Task<QString> text) -> ScopedTask {
    target->setText(co_await std::move(text));
  };
  auto fail = [](QLabel*, Task<QString> text) -> ScopedTask {
    co_await std::move(text);
    throw std::runtime_error("a real failure");
  };
  Completer<QString> first;
  set(label, first.task());
  first.complete("first");
  EXPECT_EQ(label->text(), "first");

  Completer<QString> failing;
  fail(label, failing.task());
  failing.complete("x");
  EXPECT_EQ(unhandled, 1);  // a failure of the work itself is reported

  Completer<QString> late;
  set(label, late.task());
  delete label;
  late.complete("late");
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(unhandled, 1);
}

}  // namespace
}  // namespace quillet
