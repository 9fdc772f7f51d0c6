// The start-up sequence against the real pieces: the cloud app from a
// deployment settings file, a fake host answering the hot-key and clipboard
// watcher plug-ins' channels, the local database in a temporary home, the
// preferences.
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "app/database/app_database.h"
#include "app/database/sync_entry.h"
#include "app/platform/engine_binding.h"
#include "app/startup/initialize_app.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/ui/root/quillet_app.h"
#include "app/ui/startup/entry_points.h"
#include "app/ui/startup/windows_startup.h"
#include "app/util/preferences.h"
#include "cloud/app.h"
#include "core/wait.h"
#include "engine/codec/method_channel.h"
#include "tests/support/temp_env.h"

namespace quillet {
namespace {

// The part of the engine the entry point uses: where the root view goes.
class FakeEngineContext : public engine::EngineContext {
 public:
  codec::BinaryMessenger& messenger() override { return *appMessenger(); }
  void setRootWidget(QWidget* root) override { root_.reset(root); }
  std::vector<std::string> preferredLocales() const override { return {"en"}; }
  std::vector<std::string> arguments() const override { return {}; }
  void requestAppExit(int) override {}
  QWidget* root() const { return root_.get(); }

 private:
  std::unique_ptr<QWidget> root_;
};

class InitializeAppTest : public testing::Test {
 protected:
  InitializeAppTest()
      : hotKeys_(&host_.messenger(), "quillet/hot_key"),
        watcher_(&host_.messenger(), "quillet/clipboard_watcher") {
    bindEngine(&context_);
    // What the hot-key plug-in sees, with what was already done at that time.
    hotKeys_.setMethodCallHandler([this](const codec::MethodCall& call, auto result) {
      calls.push_back(QString::fromStdString(call.method));
      cloudReadyAtHotKeys = cloud::App::defaultApp() != nullptr;
      databaseOpenAtHotKeys = AppDatabase::database() != nullptr;
      if (failHotKeys)
        result->error("hot_key_unavailable", std::string("no keyboard"));
      else
        result->success();
    });
    watcher_.setMethodCallHandler([this](const codec::MethodCall& call, auto result) {
      watcherCalls.push_back(call.method);
      result->success();
    });
  }
  ~InitializeAppTest() override {
    // The clip list's watcher stop reaches the fake plug-in before it goes.
    context_.setRootWidget(nullptr);
    EXPECT_TRUE(waitUntil([&] { return watcherCalls.empty() || watcherCalls.back() == "stop"; }));
    bindEngine(nullptr);
    cloud::App::deleteDefaultAppForTesting();
  }

  void writeSettings(const QByteArray& json) {
    QFile file(settingsPath_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
  }

  test::TempHome home_;
  QTemporaryDir settingsDir_;
  QString settingsPath_ = settingsDir_.filePath(QStringLiteral("quillet-settings.json"));
  test::ScopedEnv settingsEnv_{"QUILLET_SETTINGS", settingsPath_.toUtf8()};
  ScopedInProcessMessenger host_;
  codec::MethodChannel hotKeys_;
  codec::MethodChannel watcher_;
  FakeEngineContext context_;

  std::vector<QString> calls;
  std::vector<std::string> watcherCalls;
  bool cloudReadyAtHotKeys = false;
  bool databaseOpenAtHotKeys = true;
  bool failHotKeys = false;
};

TEST_F(InitializeAppTest, RunsItsStepsInOrder) {
  // No settings file: the cloud is not configured, which does not stop the app.
  const std::shared_ptr<AppServices> services = waitFor(initializeApp());
  EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("unregisterAll")});
  EXPECT_TRUE(cloudReadyAtHotKeys) << "the cloud app comes first";
  EXPECT_FALSE(databaseOpenAtHotKeys) << "the hot keys are cleared before the database opens";
  EXPECT_NE(AppDatabase::database(), nullptr);
  // What the screens will use is what the rest of the app uses.
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->database, AppDatabase::database());
  EXPECT_EQ(services->cloudApp, cloud::App::defaultApp());
  EXPECT_EQ(services->messenger, appMessenger());
  EXPECT_EQ(services->preferences, &Preferences::instance());
  ASSERT_NE(services->syncHelper, nullptr);
  ASSERT_NE(services->cloudSync, nullptr);
  EXPECT_FALSE(services->cloudSync->state().value());
  EXPECT_FALSE(services->syncHelper->shouldSync());
  // Local writes are handed to the services' sync.
  EXPECT_TRUE(syncEntry().insert && syncEntry().update && syncEntry().remove);
  // Nobody is signed in: the switch is stored off.
  ASSERT_TRUE(waitUntil([] {
    Preferences::instance().reload();
    return Preferences::instance().getBool(prefkeySyncWithCloud).has_value();
  }));
  EXPECT_EQ(Preferences::instance().getBool(prefkeySyncWithCloud), false);
}

TEST_F(InitializeAppTest, AFailedCloudStartLeavesEverythingElseUntouched) {
  writeSettings("{ this is not json");
  EXPECT_THROW(waitFor(initializeApp()), FormatError);
  waitFor(delay(std::chrono::milliseconds(20)));
  EXPECT_TRUE(calls.empty()) << "hot keys untouched";
  EXPECT_EQ(AppDatabase::database(), nullptr);
  EXPECT_FALSE(QFile::exists(Preferences::defaultFilePath())) << "the switch was not restored";
}

TEST_F(InitializeAppTest, AFailedHotKeyStepStopsBeforeTheDatabase) {
  failHotKeys = true;
  EXPECT_ANY_THROW(waitFor(initializeApp()));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(AppDatabase::database(), nullptr);
}

TEST_F(InitializeAppTest, MainInstallsTheStartupScreenWhichRunsTheSequenceOnce) {
  main();
  auto* screen = qobject_cast<WindowsStartup*>(context_.root());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(waitUntil([&] { return screen->status() != WindowsStartup::Status::kRunning; }));
  EXPECT_EQ(screen->status(), WindowsStartup::Status::kSucceeded);
  ASSERT_NE(screen->app(), nullptr);
  // The earlier run's hot keys go before the app registers its own.
  auto* app = qobject_cast<QuilletApp*>(screen->app());
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !app->isRegisteringHotKey(); }));
  EXPECT_EQ(calls, (std::vector<QString>{"unregisterAll", "register"}));
  // The app opens on the clip list, which watches the clipboard.
  EXPECT_TRUE(waitUntil([&] { return watcherCalls == std::vector<std::string>{"start"}; }));
  // The switch is stored off in the background; the test ends after that.
  EXPECT_TRUE(waitUntil([] {
    Preferences::instance().reload();
    return Preferences::instance().getBool(prefkeySyncWithCloud).has_value();
  }));
}

TEST_F(InitializeAppTest, TheStartupScreenShowsTheFailure) {
  writeSettings(R"({"firebase": {"apiKey": 7}})");
  main();
  auto* screen = qobject_cast<WindowsStartup*>(context_.root());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(waitUntil([&] { return screen->status() != WindowsStartup::Status::kRunning; }));
  ASSERT_EQ(screen->status(), WindowsStartup::Status::kFailed);
  EXPECT_TRUE(screen->failure().contains(QStringLiteral("\"apiKey\" must be a text")));
  QStringList shown;
  for (const QLabel* label : screen->findChildren<QLabel*>())
    if (label->isVisibleTo(screen)) shown.append(label->text());
  EXPECT_EQ(shown,
            QStringList{QStringLiteral("Quillet could not start. Close and reopen the app.\n\n") +
                        screen->failure()});
}

}  // namespace
}  // namespace quillet
