/*
 * Tests StreamController, whose stream hands out a Subscription for each listener; cancelling or
 * destroying a Subscription stops delivery. Also tests Observable, whose changes stream emits only
 * when set gives a different value.
 */
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "core/observable.h"
#include "core/stream.h"

namespace quillet {
namespace {

TEST(StreamController, DeliversToEveryListenerUntilCancelled) {
  StreamController<int> controller;
  std::vector<int> a, b;
  Subscription subA = controller.stream().listen([&](int v) { a.push_back(v); });
  Subscription subB = controller.stream().listen([&](int v) { b.push_back(v); });
  controller.add(1);
  subA.cancel();
  controller.add(2);
  EXPECT_EQ(a, std::vector<int>{1});
  EXPECT_EQ(b, (std::vector<int>{1, 2}));
  EXPECT_FALSE(subA.isActive());
  EXPECT_TRUE(subB.isActive());
}

TEST(StreamController, DestroyedSubscriptionStopsDelivery) {
  StreamController<int> controller;
  int calls = 0;
  {
    // The subscription is destroyed at the end of this scope, which has to unsubscribe the
    // listener.
    Subscription sub = controller.stream().listen([&](int) { ++calls; });
  }
  controller.add(1);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(controller.hasListeners());
}

// With add(1), first cancels second before second is reached, and subscribes late; late does not
// get the value being delivered. With add(2), late is already active, so no second subscription is
// made, and late gets 2.
TEST(StreamController, ListenersMayCancelAndSubscribeDuringDelivery) {
  StreamController<int> controller;
  std::vector<QString> log;
  Subscription second;
  Subscription late;
  Subscription first = controller.stream().listen([&](int v) {
    log.push_back(QStringLiteral("first %1").arg(v));
    second.cancel();  // a listener later in the list
    if (!late.isActive())
      late = controller.stream().listen(
          [&](int w) { log.push_back(QStringLiteral("late %1").arg(w)); });
  });
  second =
      controller.stream().listen([&](int v) { log.push_back(QStringLiteral("second %1").arg(v)); });
  controller.add(1);
  controller.add(2);
  EXPECT_EQ(log, (std::vector<QString>{"first 1", "first 2", "late 2"}));
}

TEST(StreamController, ErrorsGoToErrorHandlers) {
  StreamController<int> controller;
  int errors = 0;
  // Only this listener has an error handler.
  Subscription sub = controller.stream().listen([](int) {}, [&](std::exception_ptr) { ++errors; });
  Subscription noHandler = controller.stream().listen([](int) {});
  // The count is 1 and addError returns normally, even though one listener has no error handler.
  controller.addError(std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_EQ(errors, 1);
}

// Cancelling a subscription whose controller is already destroyed must simply mark it inactive.
TEST(StreamController, SubscriptionOutlivingTheControllerIsHarmless) {
  Subscription sub;
  {
    StreamController<int> controller;
    sub = controller.stream().listen([](int) {});
  }
  sub.cancel();
  EXPECT_FALSE(sub.isActive());
}

TEST(Observable, NotifiesOnlyRealChanges) {
  Observable<bool> flag(false);
  std::vector<bool> seen;
  Subscription sub = flag.changes().listen([&](bool v) { seen.push_back(v); });
  // Setting false while the value is already false emits nothing; of the four set calls, only the
  // second and fourth are changes.
  flag.set(false);
  flag.set(true);
  flag.set(true);
  flag.set(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(flag.value());
}

}  // namespace
}  // namespace quillet
