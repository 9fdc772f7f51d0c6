// One user on two devices, as the user meets it: the real quillet_desk with
// the real app module, twice, each on an X display of its own with its own
// data folder, against the local cloud emulator. On each device the user
// opens Setting from the pop-up's menu, signs in with Google in the system
// browser (Chromium, headless, found by xdg-open) and switches sync on; a
// text copied on device B then shows up in device A's list. Everything is
// driven and watched from outside the programs: the pointer and the
// clipboard (xdotool, xclip), the emulator's data and the programs'
// databases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <chrono>
#include <memory>

#include "tests/host/linux/desktop_host.h"
#include "tests/host/linux/installed_desk.h"
#include "tests/support/cloud_emulator.h"
#include "tests/support/temp_env.h"
#include "tests/support/test_browser.h"

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

// Where the parts of the settings screen are in the 360-pixel pop-up, from
// its top-left corner: the section tabs side by side below the title bar,
// the Account card's sign-in button and the Sync card's switch.
constexpr int kTabsY = 77;
constexpr int kAccountTabX = 138;
constexpr int kSyncTabX = 221;
constexpr QPoint kSignInButton{134, 244};
constexpr QPoint kSyncSwitch{296, 163};
// Where the switch is drawn (its border and knob are dark).
constexpr QRect kSyncSwitchArea{276, 153, 40, 20};
// Where the Sync card's account row has its "Sign In…" button while nobody
// is signed in.
constexpr QRect kSyncSignInButton{250, 210, 80, 30};

// The deployment settings that point the program at the emulator: its cloud
// services, its OAuth client and its certificate authority.
QByteArray settingsFor(const CloudEmulator& emulator) {
  const cloud::AppOptions options = emulator.appOptions();
  const QJsonObject firebase{{"apiKey", options.apiKey},
                             {"appId", QStringLiteral("1:1:web:test")},
                             {"projectId", options.projectId},
                             {"databaseURL", options.databaseURL},
                             {"storageBucket", options.storageBucket},
                             {"identityToolkitUrl", options.identityToolkitUrl},
                             {"secureTokenUrl", options.secureTokenUrl},
                             {"storageUrl", options.storageUrl}};
  const QJsonObject google{{"clientId", CloudEmulator::kClientId},
                           {"clientSecret", CloudEmulator::kClientSecret},
                           {"authorizationEndpoint", emulator.authorizationEndpoint()},
                           {"tokenEndpoint", emulator.tokenEndpoint()}};
  return QJsonDocument(QJsonObject{{"firebase", firebase},
                                   {"google", google},
                                   {"caCertificates", emulator.caFile()}})
      .toJson();
}

// A second X display with a tray, for the second device.
class SecondDisplay {
 public:
  SecondDisplay() {
    for (int n = 140; n < 200 && name_.isEmpty(); ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
          QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        continue;
      const QString name = QStringLiteral(":%1").arg(n);
      server_.start("Xvfb", {name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
      if (!server_.waitForStarted()) return;
      ScopedEnv display("DISPLAY", name.toUtf8());
      if (pollUntil([&] { return server_.state() != QProcess::Running || haveTestDesktop(); }) &&
          server_.state() == QProcess::Running)
        name_ = name;
    }
    if (name_.isEmpty()) return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", name_);
    tray_.setProcessEnvironment(environment);
    tray_.start("trayer",
                {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                 "--heighttype", "pixel", "--height", "30", "--transparent", "false"});
  }
  ~SecondDisplay() {
    for (QProcess* process : {&tray_, &server_}) {
      process->terminate();
      if (!process->waitForFinished(10000)) process->kill();
    }
  }
  // ":n", empty when no server could be started.
  const QString& name() const { return name_; }

 private:
  QProcess server_;
  QProcess tray_;
  QString name_;
};

class DeskSyncTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTestDesktop()) GTEST_SKIP() << "needs the test desktop (./quillet test starts it)";
    keyHash_ = publicKeyHash(emulator_.dataDir() + "/server.pem");
    ASSERT_FALSE(keyHash_.isEmpty());
    browser_ = std::make_unique<TestBrowser>(keyHash_);
    // The account chooser sends the browser back at once, as if Ann chose
    // her account there.
    emulator_.chooseGoogleAccount({"g-ann", "ann@example.org", "Ann"});
  }
  void TearDown() override {
    for (const auto& [name, desk] : {std::pair{"A", deskA_.get()}, std::pair{"B", deskB_.get()}})
      if (HasFailure() && desk)
        std::fprintf(stderr, "---- device %s's standard error:\n%s\n", name,
                     desk->standardError().constData());
  }

  std::unique_ptr<InstalledDesk> startDevice(const QString& display) {
    auto desk =
        std::make_unique<InstalledDesk>(QStringLiteral(QUILLET_APP_MODULE), settingsFor(emulator_));
    QStringList environment = browser_->environment();
    environment << "DISPLAY=" + display << "LANGUAGE=en_US"
                << "LANG=en_US.UTF-8"
                << "LC_ALL=";
    desk->start(environment, {}, true);
    return desk;
  }

  // On the device's display: opens Setting from the pop-up's menu, signs in
  // with Google in the browser, and switches sync on. Each step waits for
  // what shows that the one before has taken effect.
  void signInAndSwitchSyncOn(const QString& display) {
    ScopedEnv onDisplay("DISPLAY", display.toUtf8());
    const QRect popup = openPopup();
    ASSERT_FALSE(popup.isEmpty()) << "no pop-up on " << display.toStdString();
    const QRect menu = openMenuAt(popupMenuButton(popup), 1);
    ASSERT_FALSE(menu.isEmpty());
    // "Setting" is the first item of the menu.
    clickAt(menu.topLeft() + QPoint(menu.width() / 2, 24), 1);

    // The Account tab and its sign-in button, until the browser has been
    // opened: a press while a sign-in runs is ignored.
    const int browsersBefore = browser_->startCount();
    ASSERT_TRUE(pollUntil(
        [&] {
          clickAt(popup.topLeft() + QPoint(kAccountTabX, kTabsY), 1);
          clickAt(popup.topLeft() + kSignInButton, 1);
          return pollUntil([&] { return browser_->startCount() > browsersBefore; }, 3s);
        },
        60s))
        << "the sign-in did not open the browser";

    // The Sync tab, until it is shown (its switch is there) with the account
    // in its account row (no "Sign In…" button at its end); then its switch.
    const unsigned long window = visibleWindows("QuilletTrayPopup").value(0);
    ASSERT_TRUE(pollUntil(
        [&] {
          clickAt(popup.topLeft() + QPoint(kSyncTabX, kTabsY), 1);
          return pollUntil(
              [&] {
                return darkShare(window, kSyncSwitchArea) > 0.1 &&
                       darkShare(window, kSyncSignInButton) == 0;
              },
              2s);
        },
        60s))
        << "the sign-in did not complete";
    clickAt(popup.topLeft() + kSyncSwitch, 1);
    // Once on, the program puts what is copied into the cloud.
    const QString probe = "probe on " + display;
    ASSERT_TRUE(clipboard_.offer("UTF8_STRING", probe.toUtf8()));
    ASSERT_TRUE(pollUntil([&] { return cloudHolds(probe); })) << "sync did not come on";
    clipboard_.end();
  }

  // The share of dark pixels in that part of the window now.
  static double darkShare(unsigned long window, const QRect& area) {
    const QImage shot =
        QImage::fromData(runTool("import", {"-window", QString::number(window), "png:-"}), "PNG");
    if (shot.isNull()) return -1;
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) dark += qGray(shot.pixel(x, y)) < 96;
    return double(dark) / (area.width() * area.height());
  }

  // Whether some user's clips in the cloud hold the text.
  bool cloudHolds(const QString& text) {
    const QJsonObject users = emulator_.readData(QStringLiteral("users")).toObject();
    for (const QJsonValue& user : users)
      for (const QJsonValue& clip : user.toObject().value("latest").toObject())
        if (clip.toObject().value("content").toString() == text) return true;
    return false;
  }

  CloudEmulator emulator_;
  QByteArray keyHash_;
  std::unique_ptr<TestBrowser> browser_;
  ClipboardOffers clipboard_;
  // Declared before the programs, so that it goes after them.
  std::unique_ptr<SecondDisplay> second_;
  std::unique_ptr<InstalledDesk> deskA_;
  std::unique_ptr<InstalledDesk> deskB_;
};

TEST_F(DeskSyncTest, SignedInWithTheBrowserOnTwoDevicesAClipCopiedOnOneShowsOnTheOther) {
  const QString displayA = QString::fromLocal8Bit(qgetenv("DISPLAY"));
  second_ = std::make_unique<SecondDisplay>();
  const QString displayB = second_->name();
  ASSERT_FALSE(displayB.isEmpty()) << "no second X display could be started";
  deskA_ = startDevice(displayA);
  deskB_ = startDevice(displayB);
  ASSERT_NO_FATAL_FAILURE(signInAndSwitchSyncOn(displayA));
  ASSERT_NO_FATAL_FAILURE(signInAndSwitchSyncOn(displayB));
  // One cloud user for both.
  EXPECT_EQ(emulator_.readData(QStringLiteral("users")).toObject().size(), 1);

  {
    ScopedEnv onDisplay("DISPLAY", displayB.toUtf8());
    ASSERT_TRUE(clipboard_.offer("UTF8_STRING", "copied on device B"));
    ASSERT_TRUE(pollUntil([&] { return cloudHolds("copied on device B"); }));
    clipboard_.end();
  }
  EXPECT_TRUE(pollUntil([&] {
    return deskA_->storedClips().value(0).content == "copied on device B";
  })) << "device A's list did not get the clip";
}

}  // namespace
}  // namespace quillet::test
