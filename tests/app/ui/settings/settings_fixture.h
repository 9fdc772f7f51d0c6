// A settings screen in its own root application, over a fake authentication,
// a fake URL launcher, a fixed package information (unless the test asks for
// the build's own) and a preferences store
// and cloud-sync switch of its own, in a fresh home.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/sync/cloud_sync_switch.h"
#include "app/ui/root/quillet_settings_app.h"
#include "app/ui/settings/setting_page.h"
#include "app/ui/support/snack_bar_host.h"
#include "app/util/preferences.h"
#include "core/completer.h"
#include "core/wait.h"
#include "tests/app/fake_auth.h"
#include "tests/app/ui/fake_engine.h"
#include "tests/support/temp_env.h"

namespace quillet::test {

class SettingsFixture : public testing::Test {
 protected:
  explicit SettingsFixture(std::vector<std::string> locales = {"en-US"}) : engine(locales) {}

  SettingsServices services() {
    SettingsServices services;
    services.auth = &auth;
    services.preferences = &preferences;
    services.cloudSync = cloudSync;
    services.websiteUrl = QStringLiteral("https://quillet.example/app");
    services.launchUrl = [this](QUrl url) -> Task<bool> {
      launched.push_back(url);
      if (pendingLaunch) co_return co_await pendingLaunch->task();
      co_return launchAnswer;
    };
    if (!buildsPackageInfo)
      services.packageInfo = [this]() -> Task<PackageInfo> { co_return packageInfo; };
    return services;
  }

  // The screen in a window `width` pixels wide, with its preferences loaded
  // unless told otherwise.
  SettingPage* open(int width = 360, bool waitForPreferences = true) {
    app = std::make_unique<QuilletSettingsApp>(services());
    app->resize(width, 640);
    app->show();
    SettingPage* page = app->page();
    if (waitForPreferences) EXPECT_TRUE(waitUntil([&] { return page->state()->preferences(); }));
    return page;
  }

  template <typename T = QWidget>
  T* find(const QString& name) {
    return app ? app->findChild<T*>(name) : nullptr;
  }
  SettingPageState* state() { return app->page()->state(); }
  QString snackBarText() { return SnackBarHost::of(app.get())->currentText(); }
  // How long the snack bar shown now stays.
  int snackBarInterval() {
    const auto* timer = SnackBarHost::of(app.get())->findChild<QTimer*>();
    return timer && timer->isActive() ? timer->interval() : -1;
  }
  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, 8));
  }

  void TearDown() override {
    app.reset();
    // No store of the switch may outlive it.
    waitFor(cloudSync->setEnabled(false));
  }

  TempHome home;
  FakeEngine engine;
  FakeAuth auth;
  Preferences preferences{home.path() + QStringLiteral("/settings/preferences.ini")};
  std::shared_ptr<CloudSyncSwitch> cloudSync =
      std::make_shared<CloudSyncSwitch>([this]() -> cloud::Auth& { return auth; }, preferences);
  std::vector<QUrl> launched;
  // What each launch answers, at once or, when set, once the completer is.
  bool launchAnswer = true;
  std::shared_ptr<Completer<bool>> pendingLaunch;
  PackageInfo packageInfo{QStringLiteral("2.4.1"), QStringLiteral("57")};
  // Set: the screen asks the build's own package information, as in the app.
  bool buildsPackageInfo = false;
  std::unique_ptr<QuilletSettingsApp> app;
};

}  // namespace quillet::test
