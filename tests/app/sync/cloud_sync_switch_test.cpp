/*
 * Tests how CloudSyncSwitch ties a stored on/off preference to the user a FakeAuth reports.
 * restore() uses the stored value only while someone is signed in, and otherwise stores off. A
 * sign-out or a user change turns the switch off. setEnabled(true) fails with nobody signed in.
 * When two calls overlap, the later one decides. Store failures throw StateError from restore()
 * and setEnabled(), and only log a warning when the store runs in the background. Each test gets
 * its own home, preferences file and switch, which reaches the auth through a callback.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

#include "app/sync/cloud_sync_switch.h"
#include "app/util/app_paths.h"
#include "app/util/logger.h"
#include "app/util/preferences.h"
#include "cloud/auth.h"
#include "core/awaitables.h"
#include "core/errors.h"
#include "core/wait.h"
#include "tests/app/fake_auth.h"
#include "tests/support/temp_env.h"

namespace quillet {
namespace {

using test::FakeAuth;

class CloudSyncSwitchTest : public testing::Test {
 protected:
  // Reloads before reading so the check sees what the switch wrote to disk, not a value held in
  // memory.
  std::optional<bool> stored() {
    preferences.reload();
    return preferences.getBool(prefkeySyncWithCloud);
  }
  void store(bool value) { ASSERT_TRUE(preferences.setBool(prefkeySyncWithCloud, value)); }
  // Turns the preferences file into a folder: it can then be neither read nor
  // written (also for root, who ignores permission bits).
  void breakPreferencesFile() {
    // The file may not exist yet, so the result of the remove is ignored; mkpath then leaves a
    // folder at the file's path.
    QFile::remove(preferences.filePath());
    ASSERT_TRUE(QDir().mkpath(preferences.filePath()));
  }
  // Processing events lets the switch react to auth changes; the short delay lets the stores this
  // starts reach the file.
  void settle() {
    QCoreApplication::processEvents();
    waitFor(delay(std::chrono::milliseconds(5)));
  }

  test::TempHome home;
  FakeAuth auth;
  // Declared after home, so the file lies inside the temporary home when it is built.
  Preferences preferences{home.path() + QStringLiteral("/switch/preferences.ini")};
  // The switch gets the auth through this callback rather than holding a reference, so it always
  // reaches this fixture's FakeAuth.
  std::shared_ptr<CloudSyncSwitch> sync =
      std::make_shared<CloudSyncSwitch>([this]() -> cloud::Auth& { return auth; }, preferences);
};

TEST_F(CloudSyncSwitchTest, RestoresTheStoredValueForASignedInUser) {
  store(true);
  auth.signIn(QStringLiteral("u1"));
  waitFor(sync->restore());
  EXPECT_TRUE(sync->state().value());
  EXPECT_EQ(sync->followedUser(), QStringLiteral("u1"));
}

TEST_F(CloudSyncSwitchTest, RestoresOffAndStoresOffWithNobodySignedIn) {
  store(true);
  std::vector<bool> seen;
  Subscription sub = sync->state().changes().listen([&](bool v) { seen.push_back(v); });
  waitFor(sync->restore());
  settle();
  EXPECT_FALSE(sync->state().value());
  // The switch already held false, so storing false after restore changes nothing a listener could
  // see.
  EXPECT_TRUE(seen.empty()) << "setting the value it already holds notifies nobody";
  EXPECT_EQ(stored(), false);
}

TEST_F(CloudSyncSwitchTest, SigningOutOrSwitchingUserTurnsItOffForGood) {
  store(true);
  auth.signIn(QStringLiteral("u1"));
  waitFor(sync->restore());
  ASSERT_TRUE(sync->state().value());
  // The sign-out below should count as exactly one change: before + 1.
  const quint64 before = sync->changeCounter();

  auth.signOut();
  settle();
  EXPECT_FALSE(sync->state().value());
  EXPECT_EQ(stored(), false);
  EXPECT_EQ(sync->changeCounter(), before + 1);

  // The same user signing in again does not bring back the earlier true.
  auth.signIn(QStringLiteral("u1"));
  settle();
  EXPECT_FALSE(sync->state().value()) << "the user has to switch it on again";
  EXPECT_TRUE(waitFor(sync->setEnabled(true)));
  EXPECT_TRUE(sync->state().value());

  auth.signIn(QStringLiteral("u2"));
  settle();
  EXPECT_FALSE(sync->state().value());
  EXPECT_EQ(stored(), false);
}

TEST_F(CloudSyncSwitchTest, SwitchingOnNeedsASignedInUser) {
  waitFor(sync->restore());
  settle();
  // Removing the file that restore wrote lets std::nullopt below prove that the refused call
  // stored nothing.
  QFile::remove(preferences.filePath());
  EXPECT_FALSE(waitFor(sync->setEnabled(true)));
  settle();
  EXPECT_FALSE(sync->state().value());
  EXPECT_EQ(stored(), std::nullopt) << "nothing is stored";
}

TEST_F(CloudSyncSwitchTest, TheLaterOfTwoCallsWins) {
  auth.signIn(QStringLiteral("u1"));
  waitFor(sync->restore());
  // Both calls start before either is awaited: the earlier one resolves false, the later one true,
  // and false is both held and stored.
  Task<bool> on = sync->setEnabled(true);
  Task<bool> off = sync->setEnabled(false);
  EXPECT_FALSE(waitFor(std::move(on)));
  EXPECT_TRUE(waitFor(std::move(off)));
  EXPECT_FALSE(sync->state().value());
  EXPECT_EQ(stored(), false);
}

TEST_F(CloudSyncSwitchTest, AUserChangeDuringTheStoreCancelsSwitchingOn) {
  auth.signIn(QStringLiteral("u1"));
  waitFor(sync->restore());
  Task<bool> on = sync->setEnabled(true);
  // The user changes while the store for "on" is still under way, so the call resolves false and
  // the switch stays off.
  auth.switchQuietly(QStringLiteral("u2"));
  EXPECT_FALSE(waitFor(std::move(on)));
  EXPECT_FALSE(sync->state().value());
}

TEST_F(CloudSyncSwitchTest, AFailedStoreFailsTheCallAndLeavesTheSwitch) {
  auth.signIn(QStringLiteral("u1"));
  waitFor(sync->restore());
  ASSERT_TRUE(waitFor(sync->setEnabled(true)));
  // Setting the same value again still stores it: the call throws with the message below and the
  // switch keeps true.
  breakPreferencesFile();
  try {
    waitFor(sync->setEnabled(true));
    FAIL() << "expected a failure";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to persist cloud sync preference"));
  }
  EXPECT_TRUE(sync->state().value());
  EXPECT_THROW(waitFor(sync->setEnabled(false)), StateError);
  // Switching off throws too, yet the state is already false, because it changes before the store
  // is attempted.
  EXPECT_FALSE(sync->state().value()) << "switching off happens before the store";
}

TEST_F(CloudSyncSwitchTest, AFailedBackgroundStoreIsAWarning) {
  auth.signIn(QStringLiteral("u1"));
  waitFor(sync->restore());
  breakPreferencesFile();
  LogCapture log;
  auth.signOut();
  // The sign-out's store runs in the background, so its failure reaches only the log.
  ASSERT_TRUE(waitUntil([&] { return !log.lines(LogLevel::kWarning).isEmpty(); }));
  EXPECT_TRUE(log.lines(LogLevel::kWarning)
                  .first()
                  .startsWith(QStringLiteral("Unable to save sync preference: ")));
  EXPECT_FALSE(sync->state().value());
}

TEST_F(CloudSyncSwitchTest, AnUnreadablePreferenceFileFailsTheRestore) {
  breakPreferencesFile();
  EXPECT_THROW(waitFor(sync->restore()), StateError);
}

}  // namespace
}  // namespace quillet
