/*
 * Checks the helpers that tie stream and observable subscriptions to a QObject's lifetime, and the
 * snapshot object that mirrors a stream's state and signals each change. Each test drives a
 * StreamController or Observable by hand and collects what the callbacks receive in a local
 * vector, so delivery happens within add() or set(). Lifetime is tested by destroying the owner or
 * holder partway through and checking that later events no longer arrive.
 */
#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/ui/support/stream_bridge.h"

namespace quillet {
namespace {

TEST(StreamBridge, ListenerEndsWithItsOwner) {
  StreamController<int> source;
  std::vector<int> seen;
  auto owner = std::make_unique<QObject>();
  listenWhileAlive(owner.get(), source.stream(), [&](const int& v) { seen.push_back(v); });
  source.add(1);
  // Destroying the owner removes the listener from the source, so the later add(2) reaches nobody.
  owner.reset();
  EXPECT_FALSE(source.hasListeners());
  source.add(2);
  EXPECT_EQ(seen, std::vector<int>{1});
}

TEST(StreamBridge, WatchGivesTheCurrentValueThenChanges) {
  Observable<bool> flag(false);
  std::vector<bool> seen;
  QObject owner;
  SubscriptionHolder* holder =
      watchWhileAlive(&owner, flag, [&](const bool& v) { seen.push_back(v); });
  flag.set(true);
  // Setting the same value again records nothing, so only changes reach the watcher.
  flag.set(true);
  delete holder;  // cancels early
  flag.set(false);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(StreamBridge, SnapshotFollowsTheStreamsStates) {
  using State = StreamSnapshotBase::State;
  StreamController<QString> source;
  StreamSnapshot<QString> snapshot;
  QSignalSpy changed(&snapshot, &StreamSnapshotBase::changed);
  EXPECT_EQ(snapshot.state(), State::kNone);

  snapshot.attach(source.stream());
  EXPECT_EQ(snapshot.state(), State::kWaiting);
  EXPECT_FALSE(snapshot.hasValue());

  source.add("a");
  EXPECT_EQ(snapshot.state(), State::kActive);
  EXPECT_EQ(snapshot.value(), "a");

  // An error replaces the value until the next value.
  source.addError(std::make_exception_ptr(std::runtime_error("broken")));
  EXPECT_TRUE(snapshot.hasError());
  EXPECT_FALSE(snapshot.hasValue());
  source.add("b");
  EXPECT_FALSE(snapshot.hasError());
  EXPECT_EQ(snapshot.value(), "b");

  snapshot.detach();
  EXPECT_EQ(snapshot.state(), State::kNone);
  EXPECT_FALSE(source.hasListeners());
  // Five changes: attach (none to waiting), "a" (waiting to active), the error, "b", and detach.
  EXPECT_EQ(changed.count(), 5);
}

}  // namespace
}  // namespace quillet
