// The Google sign-in and the account switch of the settings screen against
// the local cloud emulator: the browser flow with a browser the test drives,
// the host's real token export (found by name in this program), and the
// cloud kit's authentication.
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "app/sync/cloud_sync_switch.h"
#include "app/ui/root/quillet_settings_app.h"
#include "app/ui/settings/setting_page.h"
#include "app/ui/settings/settings_button.h"
#include "app/ui/settings/settings_row.h"
#include "app/ui/support/snack_bar_host.h"
#include "app/util/preferences.h"
#include "core/completer.h"
#include "core/own_thread.h"
#include "tests/app/auth/fake_browser.h"
#include "tests/app/ui/fake_engine.h"
#include "tests/cloud/kit_fixture.h"

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

const QString kSignInWithIdp =
    QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp");

class SettingsSignInTest : public cloud::test::KitTest {
 protected:
  void SetUp() override {
    startKit();
    settings = SignInSettings::forEmulator(*emulator_);
    browser.useEmulator(emulator_.get());
    emulator_->chooseGoogleAccount(ann);
  }
  void TearDown() override {
    window.reset();
    emulator_->releaseStalls();
    // No cloud sign-in of this test may outlive it, nor a token request.
    EXPECT_TRUE(waitUntil([] { return ownThreadsRunning() == 0; }));
    waitFor(cloudSync->setEnabled(false));
  }

  SettingsServices services(GoogleSignInLimits limits = {}) {
    SettingsServices services;
    services.auth = &app()->auth();
    services.preferences = &preferences;
    services.cloudSync = cloudSync;
    services.launchUrl = [](QUrl) -> Task<bool> { co_return true; };
    services.signInLimits = limits;
    if (proxy) services.configureProxy = [this] { return proxy->task(); };
    return services;
  }
  SettingPageState* open(GoogleSignInLimits limits = {}) {
    waitFor(cloudSync->restore());
    window = std::make_unique<QuilletSettingsApp>(services(limits));
    window->resize(420, 640);
    window->show();
    SettingPageState* state = window->page()->state();
    EXPECT_TRUE(waitUntil([&] { return state->preferences(); }));
    state->selectSection(SettingsSection::kAccount);
    // Every progress message the screen shows, in order.
    QObject::connect(state, &SettingPageState::changed, state, [this, state] {
      const QString shown = state->progressMessage().value_or(QString());
      if (!shown.isEmpty() && (progress.isEmpty() || progress.last() != shown)) progress << shown;
    });
    return state;
  }
  SettingPageState* state() { return window->page()->state(); }
  template <typename T = QWidget>
  T* find(const QString& name) {
    return window->findChild<T*>(name);
  }
  void pressSignIn() {
    auto* button = find<SettingsButton>(QStringLiteral("signInWithGoogleButton"));
    ASSERT_NE(button, nullptr);
    button->click();
  }
  QString snackBarText() { return SnackBarHost::of(window.get())->currentText(); }
  int snackBarInterval() {
    const auto* timer = SnackBarHost::of(window.get())->findChild<QTimer*>();
    return timer && timer->isActive() ? timer->interval() : -1;
  }
  // Waits for the sign-in to end with a snack bar; its text.
  QString failureText() {
    EXPECT_TRUE(waitUntil([&] { return !state()->isSigningIn(); }, 60s));
    return snackBarText();
  }

  std::unique_ptr<SignInSettings> settings;
  FakeEngine engine;
  FakeBrowser browser;
  GoogleTestAccount ann{"g-ann", "ann@example.org", "Ann"};
  std::unique_ptr<Completer<void>> proxy;  // a proxy set-up the test finishes
  QStringList progress;
  Preferences preferences{home_.path() + QStringLiteral("/sign_in/preferences.ini")};
  std::shared_ptr<CloudSyncSwitch> cloudSync = std::make_shared<CloudSyncSwitch>(
      [this]() -> cloud::Auth& { return app()->auth(); }, preferences);
  std::unique_ptr<QuilletSettingsApp> window;
};

TEST_F(SettingsSignInTest, TwoPressesSignInOnceThroughTheBrowserAndTheCardShowsTheAccount) {
  open();
  pressSignIn();
  pressSignIn();
  ASSERT_TRUE(waitUntil([&] { return state()->user().has_value(); }, 60s));
  EXPECT_TRUE(waitUntil([&] { return !state()->isSigningIn(); }));

  EXPECT_EQ(browser.opened().size(), 1);
  EXPECT_EQ(progress, QStringList({"Waiting for Google in your browser…", "Connecting to Google…",
                                   "Signing in to Firebase…"}));
  EXPECT_EQ(app()->auth().currentUser()->email, QStringLiteral("ann@example.org"));
  auto* row = find<SettingsRow>(QStringLiteral("accountRow"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Ann"));
  EXPECT_EQ(qobject_cast<QLabel*>(row->subtitle())->text(), QStringLiteral("ann@example.org"));
  EXPECT_NE(find(QStringLiteral("googleAccountAvatar")), nullptr);
  EXPECT_EQ(find(QStringLiteral("linkGoogleButton")), nullptr);
  EXPECT_TRUE(snackBarText().isEmpty());
  EXPECT_FALSE(cloudSync->state().value());
}

// Each step that can fail ends the run with its one text, shown 12 s, and the
// signed-out card ready for another attempt.
TEST_F(SettingsSignInTest, EachFailureEndsWithItsTextAndTheButtonBack) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    GoogleSignInLimits limits;
    const char* text;
  };
  GoogleSignInLimits shortRedirect;
  shortRedirect.browser.redirect = 500ms;
  GoogleSignInLimits shortProxy;
  shortProxy.proxy = 300ms;
  const Case cases[] = {
      {"the token endpoint refuses the code",
       [this] {
         emulator_->scriptReply(QStringLiteral("/token"), 400, R"({"error":"invalid_grant"})");
       },
       {},
       "Google rejected the authorization code (invalid_grant). Try signing in again."},
      {"the user declines",
       [this] { emulator_->declineGoogleConsent(); },
       {},
       "Google sign-in was cancelled or declined."},
      {"the proxy set-up hangs", [this] { proxy = std::make_unique<Completer<void>>(); },
       shortProxy, "Windows proxy detection timed out. Try signing in again."},
      {"the cloud refuses the credential",
       [this] {
         emulator_->scriptReply(kSignInWithIdp, 400,
                                R"({"error":{"code":400,"message":"USER_DISABLED"}})");
       },
       {},
       "Firebase sign-in failed (user-disabled)."},
      // Last: the browser stays away from now on.
      {"the user closes the tab", [this] { browser.stayAway(); }, shortRedirect,
       "Google sign-in timed out. Please try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emulator_->chooseGoogleAccount(ann);
    proxy.reset();
    c.arrange();
    open(c.limits);
    pressSignIn();
    EXPECT_EQ(failureText(), QString::fromUtf8(c.text));
    EXPECT_EQ(snackBarInterval(), 12000);
    EXPECT_FALSE(state()->user().has_value());
    auto* button = find<SettingsButton>(QStringLiteral("signInWithGoogleButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(find(QStringLiteral("signInWaitingIndicator")), nullptr);
    window.reset();
  }
}

TEST_F(SettingsSignInTest, ACloudSignInPastItsLimitBlocksTheNextPressAndMaySucceedLater) {
  GoogleSignInLimits limits;
  limits.cloudSignIn = 500ms;
  emulator_->stall(kSignInWithIdp);
  open(limits);
  pressSignIn();
  EXPECT_EQ(failureText(),
            QStringLiteral("Firebase sign-in timed out. Check your connection and try again."));

  // The first sign-in still runs, and the mark outlives the screen: on a
  // screen opened anew a press is refused at once, in a 4 s snack bar since
  // no sign-in runs there, and opens no browser.
  open(limits);
  pressSignIn();
  EXPECT_EQ(snackBarText(), QStringLiteral("Firebase is still finishing the previous attempt. "
                                           "Wait a moment or restart Quillet."));
  EXPECT_EQ(snackBarInterval(), 4000);
  EXPECT_FALSE(state()->isSigningIn());
  EXPECT_EQ(browser.opened().size(), 1);

  emulator_->releaseStalls();
  ASSERT_TRUE(waitUntil([&] { return state()->user().has_value(); }));
  EXPECT_EQ(find<SettingsRow>(QStringLiteral("accountRow"))->titleLabel()->text(),
            QStringLiteral("Ann"));
}

TEST_F(SettingsSignInTest, AScreenClosedDuringASignInThatFailsShowsNothingAndLeavesNoWork) {
  GoogleSignInLimits limits;
  limits.browser.redirect = 300ms;
  browser.stayAway();
  open(limits);
  pressSignIn();
  ASSERT_TRUE(state()->isSigningIn());
  window.reset();
  // The browser flow ends on its own at its limit: the listener closes.
  ASSERT_TRUE(waitUntil([&] { return browser.opened().size() == 1; }));
  EXPECT_TRUE(waitUntil([&] {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, browser.listenerPort());
  }));
  EXPECT_FALSE(app()->auth().currentUser().has_value());
}

// The user goes back from the screen while the browser is open: the sign-in
// (or the switch of a linking) started there goes on once the browser
// returns, and the screen opened again shows the account it signed in.
TEST_F(SettingsSignInTest, GoingBackWhileTheBrowserIsOpenLeavesTheSignInAndTheSwitchToFinish) {
  const struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void(SettingPage*)> start;
  } cases[] = {
      {"sign-in", [] {},
       [](SettingPage* page) {
         auto* button = page->findChild<SettingsButton*>(QStringLiteral("signInWithGoogleButton"));
         ASSERT_NE(button, nullptr);
         button->click();
       }},
      // Ann's Google account is a cloud user of its own by now.
      {"linking that switches to Ann's account",
       [this] { signIn(QStringLiteral("g-me"), QStringLiteral("me@example.org")); },
       [](SettingPage* page) { page->state()->linkGoogleAccount(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    browser.holdBack();
    open();
    // The screen as opened from another page, with its back control.
    auto* page = new SettingPage(services());
    window->navigator()->push(QStringLiteral("setting"), page);
    page->state()->selectSection(SettingsSection::kAccount);
    const qsizetype opened = browser.opened().size();
    c.start(page);
    ASSERT_TRUE(page->state()->isSigningIn());
    ASSERT_TRUE(waitUntil([&] { return browser.opened().size() == opened + 1; }));

    const QPointer<SettingPage> left(page);
    auto* back = page->findChild<QAbstractButton*>(QStringLiteral("settingsBack"));
    ASSERT_NE(back, nullptr);
    back->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(left.isNull());
    browser.goBack();

    EXPECT_TRUE(waitUntil(
        [&] {
          const std::optional<cloud::User> user = app()->auth().currentUser();
          return user && user->email == QLatin1String("ann@example.org");
        },
        60s));
    auto* again = new SettingPage(services());
    window->navigator()->push(QStringLiteral("setting"), again);
    again->state()->selectSection(SettingsSection::kAccount);
    auto* row = again->findChild<SettingsRow*>(QStringLiteral("accountRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Ann"));
    EXPECT_EQ(qobject_cast<QLabel*>(row->subtitle())->text(), QStringLiteral("ann@example.org"));
    EXPECT_FALSE(again->state()->isSigningIn());
    EXPECT_TRUE(snackBarText().isEmpty());
    window.reset();
  }
}

TEST_F(SettingsSignInTest, LinkingAGoogleAccountOfAnotherUserSwitchesToIt) {
  signIn(QStringLiteral("g-me"), QStringLiteral("me@example.org"));
  emulator_->signInWithGoogle(ann);  // Ann's Google account is a cloud user already
  open();
  ASSERT_TRUE(state()->user().has_value());
  state()->linkGoogleAccount();
  EXPECT_TRUE(state()->isSigningIn());
  EXPECT_EQ(find<QLabel>(QStringLiteral("signInWaitingMessage"))->text(),
            QStringLiteral("Waiting for sign in…"));
  EXPECT_FALSE(find<SettingsButton>(QStringLiteral("manageAccountButton"))->isEnabled());
  EXPECT_TRUE(waitUntil([&] { return !state()->isSigningIn(); }, 60s));
  EXPECT_EQ(snackBarText(), QStringLiteral("Switched to your Google account."));
  EXPECT_EQ(snackBarInterval(), 12000);
  EXPECT_EQ(app()->auth().currentUser()->email, QStringLiteral("ann@example.org"));
  EXPECT_EQ(state()->user()->email, QStringLiteral("ann@example.org"));

  // The same Google account again: it is this user's already, and the cloud
  // refuses a second Google identity for it.
  emulator_->chooseGoogleAccount(GoogleTestAccount("g-other", "other@example.org", "Other"));
  open();
  state()->linkGoogleAccount();
  EXPECT_TRUE(waitUntil([&] { return !state()->isSigningIn(); }, 60s));
  EXPECT_EQ(snackBarText(), QStringLiteral("Unable to link Google account. Please try again."));
  EXPECT_EQ(app()->auth().currentUser()->email, QStringLiteral("ann@example.org"));
}

}  // namespace
}  // namespace quillet::test
