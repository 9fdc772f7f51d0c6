// The settings screen against the local cloud emulator: the sync switch, the
// sign-out and the account data deletion of the account dialogs.
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/ui/root/quillet_settings_app.h"
#include "app/ui/settings/setting_page.h"
#include "app/ui/settings/settings_toggle.h"
#include "app/ui/settings/user_exit_dialog.h"
#include "app/ui/support/snack_bar_host.h"
#include "app/ui/support/switch.h"
#include "app/util/preferences.h"
#include "tests/app/ui/fake_engine.h"
#include "tests/cloud/kit_fixture.h"

namespace quillet::test {
namespace {

// Runs the settings screen over the emulator's real authentication, with the signed-in user owning
// one entry in the cloud so that deletion can be seen.
class SettingsAccountTest : public cloud::test::KitTest {
 protected:
  void SetUp() override {
    startKit();
    uid = signIn(QStringLiteral("alice")).uid;
    // One entry under the user's node, so userNode() is not null until the data is deleted.
    emulator_->writeData(QStringLiteral("users/") + uid + QStringLiteral("/latest/k1"),
                         QJsonObject{{QStringLiteral("content"), QStringLiteral("hello")}});
    SettingsServices services;
    services.auth = &app()->auth();
    services.preferences = &preferences;
    services.cloudSync = cloudSync;
    services.syncHelper = SyncHelper::create(*app(), cloudSync, nullptr);
    // Launching any URL succeeds at once without opening anything.
    services.launchUrl = [](QUrl) -> Task<bool> { co_return true; };
    window = std::make_unique<QuilletSettingsApp>(services);
    window->resize(420, 640);
    window->show();
    // The tests read and write preferences, so they start only once the screen has loaded them.
    ASSERT_TRUE(waitUntil([&] { return state()->preferences(); }));
  }
  // The window is destroyed before the switch is turned off.
  void TearDown() override {
    window.reset();
    // No store of the switch may be left running as the app goes.
    waitFor(cloudSync->setEnabled(false));
  }

  SettingPageState* state() { return window->page()->state(); }
  template <typename T = QWidget>
  T* find(const QString& name) {
    for (T* widget : window->findChildren<T*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  QString snackBarText() { return SnackBarHost::of(window.get())->currentText(); }
  // Reloads the file first, so the value is what the switch actually stored, not a cached one.
  std::optional<bool> storedSync() {
    preferences.reload();
    return preferences.getBool(prefkeySyncWithCloud);
  }
  // The user's node in the emulator; Null once the account data is deleted.
  QJsonValue userNode() { return emulator_->readData(QStringLiteral("users/") + uid); }
  // Neither the switch nor anything else can store a preference from now on.
  void breakPreferences() {
    // A directory now stands at the file's path, so every write of the preferences fails.
    QFile::remove(preferences.filePath());
    ASSERT_TRUE(QDir().mkpath(preferences.filePath()));
  }

  // Records a failure and returns null when the screen offers no manage button.
  MacDialogFrame* openManageAccount() {
    state()->selectSection(SettingsSection::kAccount);
    auto* manage = find<QAbstractButton>(QStringLiteral("manageAccountButton"));
    EXPECT_NE(manage, nullptr);
    if (!manage) return nullptr;
    manage->click();
    return find<MacDialogFrame>(QStringLiteral("manageAccountDialog"));
  }
  // Opens the confirmation through "Delete Account…".
  MacDialogFrame* openDeleteConfirmation() {
    MacDialogFrame* manage = openManageAccount();
    if (!manage) return nullptr;
    // The first button of the manage dialog leads to deletion; the third is Sign Out.
    EXPECT_EQ(manage->buttons()[0]->text(), QStringLiteral("Delete Account…"));
    manage->buttons()[0]->click();
    EXPECT_FALSE(manage->isVisible());
    return find<MacDialogFrame>(QStringLiteral("deleteAccountDialog"));
  }

  FakeEngine engine;
  Preferences preferences{home_.path() + QStringLiteral("/account/preferences.ini")};
  // The switch reaches the auth through a lambda, so it uses the app's auth after startKit has
  // run.
  std::shared_ptr<CloudSyncSwitch> cloudSync = std::make_shared<CloudSyncSwitch>(
      [this]() -> cloud::Auth& { return app()->auth(); }, preferences);
  QString uid;
  std::unique_ptr<QuilletSettingsApp> window;
};

TEST_F(SettingsAccountTest, TheSyncSwitchTurnsSyncOnAndOffForTheSignedInUser) {
  state()->selectSection(SettingsSection::kSync);
  find<SettingsToggle>(QStringLiteral("syncWithCloudRow"))->toggleSwitch()->click();
  // The switch turns on asynchronously, so the test waits for its state before checking the store.
  ASSERT_TRUE(waitUntil([&] { return cloudSync->state().value(); }));
  EXPECT_EQ(storedSync(), true);
  EXPECT_TRUE(
      find<SettingsToggle>(QStringLiteral("syncWithCloudRow"))->toggleSwitch()->isChecked());

  find<SettingsToggle>(QStringLiteral("syncWithCloudRow"))->toggleSwitch()->click();
  ASSERT_TRUE(waitUntil([&] { return !cloudSync->state().value(); }));
  // The stored value is written after the switch turns off, so it is awaited too.
  EXPECT_TRUE(waitUntil([&] { return storedSync() == false; }));
  EXPECT_FALSE(
      find<SettingsToggle>(QStringLiteral("syncWithCloudRow"))->toggleSwitch()->isChecked());
}

TEST_F(SettingsAccountTest, SignOutSwitchesSyncOffAndStoresItBeforeSigningOut) {
  ASSERT_TRUE(waitFor(cloudSync->setEnabled(true)));
  // What the switch and the store say at the moment the user goes.
  std::optional<bool> syncAtSignOut, storedAtSignOut;
  // Records, at the first moment no user is signed in, what the switch and the store hold, so the
  // test can check their order against sign-out.
  Subscription watch =
      app()->auth().userChanges().listen([&](const std::optional<cloud::User>& user) {
        if (!user && !syncAtSignOut) {
          syncAtSignOut = cloudSync->state().value();
          storedAtSignOut = storedSync();
        }
      });
  MacDialogFrame* dialog = openManageAccount();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->buttons()[2]->text(), QStringLiteral("Sign Out"));
  dialog->buttons()[2]->click();
  ASSERT_TRUE(waitUntil([&] { return !app()->auth().currentUser(); }));
  EXPECT_EQ(syncAtSignOut, false);
  EXPECT_EQ(storedAtSignOut, false);
  EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));

  // The screen follows without being opened again.
  EXPECT_FALSE(state()->user().has_value());
  EXPECT_EQ(find(QStringLiteral("manageAccountButton")), nullptr);
  state()->selectSection(SettingsSection::kSync);
  EXPECT_NE(find(QStringLiteral("syncSignInButton")), nullptr);
  EXPECT_FALSE(
      find<SettingsToggle>(QStringLiteral("syncWithCloudRow"))->toggleSwitch()->isChecked());
  // Signing out deletes nothing in the cloud.
  EXPECT_NE(userNode(), QJsonValue(QJsonValue::Null));
}

TEST_F(SettingsAccountTest, DeletionRemovesTheCloudDataThenSignsOutAndSaysSoOnce) {
  // A preference unrelated to the account, set to check that deletion keeps it.
  ASSERT_TRUE(preferences.setBool(prefkeySoundEffects, false));
  // The dialog deletes itself once it has closed.
  QPointer<MacDialogFrame> confirmation = openDeleteConfirmation();
  ASSERT_NE(confirmation, nullptr);
  EXPECT_EQ(find(QStringLiteral("manageAccountDialog")), nullptr);
  ASSERT_EQ(confirmation->buttons()[1]->text(), QStringLiteral("Delete Account"));
  confirmation->buttons()[1]->click();

  ASSERT_TRUE(waitUntil([&] { return !app()->auth().currentUser(); }));
  EXPECT_EQ(userNode(), QJsonValue(QJsonValue::Null));
  EXPECT_TRUE(waitUntil([&] { return !confirmation || !confirmation->isVisible(); }));
  EXPECT_EQ(snackBarText(), QStringLiteral("Account deleted"));
  // No second message waits behind the first, so the deletion is announced only once.
  EXPECT_EQ(SnackBarHost::of(window.get())->pendingCount(), 0);
  EXPECT_EQ(storedSync(), false);
  // What the user did not ask to delete stays.
  EXPECT_EQ(preferences.getBool(prefkeySoundEffects), false);
  EXPECT_EQ(find(QStringLiteral("manageAccountButton")), nullptr);
}

TEST_F(SettingsAccountTest, CancelInTheConfirmationLeavesNoDialog) {
  MacDialogFrame* confirmation = openDeleteConfirmation();
  ASSERT_NE(confirmation, nullptr);
  confirmation->buttons()[0]->click();
  EXPECT_EQ(find<MacDialogFrame>(QStringLiteral("manageAccountDialog")), nullptr);
  EXPECT_EQ(find<MacDialogFrame>(QStringLiteral("deleteAccountDialog")), nullptr);
  EXPECT_TRUE(app()->auth().currentUser().has_value());
  EXPECT_NE(userNode(), QJsonValue(QJsonValue::Null));
}

// A cloud that refuses the removal, or cannot be reached: the account is not
// reported deleted, the user stays signed in to try again.
TEST_F(SettingsAccountTest, AFailedDeletionKeepsTheUserAndReportsIt) {
  // The first round refuses access to the user's node; the second stops the emulator.
  for (bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "refused");
    if (offline)
      emulator_->stop();
    else
      emulator_->denyAccess(QStringLiteral("users/") + uid);
    MacDialogFrame* confirmation = openDeleteConfirmation();
    ASSERT_NE(confirmation, nullptr);
    confirmation->buttons()[1]->click();
    ASSERT_TRUE(waitUntil([&] { return !snackBarText().isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(
        snackBarText(),
        QStringLiteral("Unable to delete account data. Check your connection and try again."));
    EXPECT_TRUE(app()->auth().currentUser().has_value());
    // The confirmation stays open so the user can try again.
    EXPECT_TRUE(confirmation->isVisible());
    EXPECT_EQ(storedSync(), false);
    confirmation->reject();
    // Only in the refused round can the node still be read.
    if (!offline) EXPECT_NE(userNode(), QJsonValue(QJsonValue::Null));
    // The next message starts from an empty bar.
    SnackBarHost::of(window.get())->findChild<QTimer*>()->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return snackBarText().isEmpty(); }));
  }
}

TEST_F(SettingsAccountTest, AFailedSwitchOffStopsSignOutAndDeletion) {
  breakPreferences();
  MacDialogFrame* manage = openManageAccount();
  ASSERT_NE(manage, nullptr);
  // The third button is Sign Out; the broken store keeps the switch from saving its off state.
  manage->buttons()[2]->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBarText().isEmpty(); }));
  EXPECT_EQ(snackBarText(), QStringLiteral("Unable to sign out. Please try again."));
  EXPECT_TRUE(manage->isVisible());
  EXPECT_TRUE(app()->auth().currentUser().has_value());
  manage->reject();

  SnackBarHost::of(window.get())->findChild<QTimer*>()->setInterval(1);
  ASSERT_TRUE(waitUntil([&] { return snackBarText().isEmpty(); }));
  MacDialogFrame* confirmation = openDeleteConfirmation();
  ASSERT_NE(confirmation, nullptr);
  confirmation->buttons()[1]->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBarText().isEmpty(); }));
  EXPECT_EQ(snackBarText(),
            QStringLiteral("Unable to prepare account deletion. Please try again."));
  EXPECT_TRUE(confirmation->isVisible());
  EXPECT_TRUE(app()->auth().currentUser().has_value());
  EXPECT_NE(userNode(), QJsonValue(QJsonValue::Null));
  // Clears the directory that stood in for the file, so the home can be removed.
  QFile::remove(preferences.filePath());
  QDir().rmdir(preferences.filePath());
}

}  // namespace
}  // namespace quillet::test
