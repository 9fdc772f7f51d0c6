// The clip list state starts and stops the cloud observers with the sync
// switch, against the local cloud emulator.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/startup/initialize_app.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/util/preferences.h"
#include "cloud/storage.h"
#include "core/wait.h"
#include "tests/app/platform/fake_host.h"
#include "tests/app/sync/sync_fixture.h"

namespace quillet::test {
namespace {

class ClipListSyncTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    host_.handle("quillet/clipboard_watcher", [this](const codec::MethodCall& call,
                                                     std::unique_ptr<codec::MethodResult> result) {
      watcherCalls_.push_back(call.method);
      result->success();
    });
  }

  FakeHost host_;
  std::vector<std::string> watcherCalls_;
};

TEST_F(ClipListSyncTest, TheAppsServicesWorkOverTheAppTheyAreGiven) {
  Preferences preferences(home_.path() + QStringLiteral("/services/preferences.ini"));
  const std::shared_ptr<AppServices> services = makeAppServices(app(), database(), preferences);
  waitFor(services->cloudSync->restore());
  // A new user: the switch is off until switched on, and so is the sync.
  EXPECT_FALSE(services->syncHelper->shouldSync());
  ASSERT_TRUE(waitFor(services->cloudSync->setEnabled(true)));
  EXPECT_TRUE(services->syncHelper->shouldSync());
  EXPECT_EQ(services->syncHelper->currentUid(), uid_);
  EXPECT_EQ(preferences.getBool(prefkeySyncWithCloud), true);

  // The images go to the app's storage and are deleted from it.
  cacheImage(QStringLiteral("img1"));
  const Clip uploaded =
      waitFor(services->imageSync().ensureUploaded(imageClip(QStringLiteral("img1"), 1), uid_));
  ASSERT_TRUE(uploaded.imageStorageKey().has_value());
  EXPECT_EQ(waitFor(app()->storage().ref(*uploaded.imageStorageKey()).getData(1 << 20)),
            "full-size image img1");
  bool deleted = false;
  waitFor(services->syncHelper->deleteUserData([&](bool outcome) { deleted = outcome; }));
  ASSERT_TRUE(waitUntil([&] { return deleted; }));
  EXPECT_THROW(waitFor(app()->storage().ref(*uploaded.imageStorageKey()).getData(1 << 20)),
               std::exception);
  EXPECT_EQ(cloudNode(QStringLiteral("users/") + uid_), QJsonValue(QJsonValue::Null));
  waitFor(services->cloudSync->setEnabled(false));
}

TEST_F(ClipListSyncTest, ObserversFollowTheSyncSwitch) {
  // Sync on and signed in at the start: the observers start with the screen.
  // The screen over the fixture's switch and sync.
  std::shared_ptr<AppServices> services = makeAppServices(app(), database(), *preferences_);
  services->syncHelper = sync_;
  services->cloudSync = cloudSync_;
  ClipListPageState state(services);
  state.initState();
  EXPECT_EQ(state.observedSyncUid, uid_);
  putCloudClip(QStringLiteral("k1"), textClip(QStringLiteral("from the cloud"), 1000));
  ASSERT_TRUE(waitUntil([&] { return localClip(QStringLiteral("from the cloud")).has_value(); }));

  // Off: nobody is followed. On again: the observers start anew and take in
  // what the cloud got meanwhile.
  setSync(false);
  EXPECT_EQ(state.observedSyncUid, std::nullopt);
  putCloudClip(QStringLiteral("k2"), textClip(QStringLiteral("while off"), 2000));
  setSync(true);
  EXPECT_EQ(state.observedSyncUid, uid_);
  ASSERT_TRUE(waitUntil([&] { return localClip(QStringLiteral("while off")).has_value(); }));
  state.dispose();
  // The watcher's stop is answered before the host goes.
  ASSERT_TRUE(waitUntil([&] { return watcherCalls_.back() == "stop"; }));
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace quillet::test
