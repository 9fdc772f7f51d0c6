// EventTurns: turns per key in the order asked for, keys side by side.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/sync/event_turns.h"
#include "core/completer.h"
#include "core/wait.h"

namespace quillet {
namespace {

// Takes a turn of `key`, notes its start, holds it until `release` completes.
Task<void> work(EventTurns& turns, QString key, QString name, QStringList& started,
                Completer<void> release) {
  const EventTurns::Turn turn = co_await turns.take(key);
  started << name;
  co_await release.task();
}

TEST(EventTurnsTest, TurnsOfOneKeyFollowTheOrderAskedForOthersRunAlongside) {
  EventTurns turns;
  QStringList started;
  Completer<void> a1, a2, a3, b1;
  Task<void> first = work(turns, "a", "a1", started, a1);
  Task<void> second = work(turns, "a", "a2", started, a2);
  Task<void> other = work(turns, "b", "b1", started, b1);
  Task<void> third = work(turns, "a", "a3", started, a3);
  EXPECT_EQ(started, (QStringList{"a1", "b1"}));
  EXPECT_EQ(turns.busyKeys(), 2);

  // a3 is released first, but waits for a2, which waits for a1.
  a3.complete();
  b1.complete();
  waitFor(std::move(other));
  EXPECT_EQ(turns.busyKeys(), 1);
  a1.complete();
  waitFor(std::move(first));
  ASSERT_TRUE(waitUntil([&] { return started.size() == 3; }));
  EXPECT_EQ(started.last(), "a2");
  a2.complete();
  waitFor(std::move(second));
  waitFor(std::move(third));
  EXPECT_EQ(started, (QStringList{"a1", "b1", "a2", "a3"}));
  // Every line is forgotten once empty.
  EXPECT_EQ(turns.busyKeys(), 0);
}

TEST(EventTurnsTest, AFreeKeyIsTakenAtOnce) {
  EventTurns turns;
  Task<EventTurns::Turn> take = turns.take("k");
  ASSERT_TRUE(take.isReady());
  {
    const EventTurns::Turn turn = take.result();
    EXPECT_EQ(turns.busyKeys(), 1);
  }
  EXPECT_EQ(turns.busyKeys(), 0);
}

}  // namespace
}  // namespace quillet
