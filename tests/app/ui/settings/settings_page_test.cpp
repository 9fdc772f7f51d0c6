/*
 * Tests the settings page through a fixture that opens it at a chosen width and exposes its state,
 * preferences, sign-in, snack bar and launched links. Each test acts on widgets found by object
 * name, or calls the page state directly, and then checks the widgets, the reloaded preferences or
 * the state. Some tests build their own window instead: a navigator with a plain first page and
 * the setting route above it, or the full app window with its backend. Those tests wait for
 * hot-key registration to end, and for the backend's watcher to stop, before they finish. A
 * parameterised suite repeats the text checks under three locales, each handed to the fixture's
 * constructor.
 */
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/ui/root/quillet_app.h"
#include "app/ui/settings/settings_layout.h"
#include "app/ui/settings/settings_tab.h"
#include "app/ui/settings/settings_toggle.h"
#include "app/ui/settings/sync_account_section.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/navigator.h"
#include "app/ui/support/root_application.h"
#include "app/ui/support/switch.h"
#include "app/ui/support/text_button.h"
#include "app/util/preferences.h"
#include "tests/app/ui/clip_list_backend.h"
#include "tests/app/ui/settings/settings_fixture.h"

namespace quillet::test {
namespace {

// Whether `control` shows the focus mark, as `window` draws it: a pixel of
// the theme's focus colour in the middle of its leading edge, one pixel in.
bool showsFocusMark(QWidget* window, QWidget* control) {
  // The expected colour is the focus colour of the theme that `window` was built with.
  const QColor mark = Theme::of(window).focusMark;
  // Only the control's rectangle is grabbed, mapped into window coordinates, so the image's origin
  // is the control's top-left corner.
  const QImage shot =
      window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())).toImage();
  // The grab is in device pixels, so the logical point is scaled: at ratio 2 and a height of 40,
  // the pixel read is (2, 40).
  const QColor pixel = shot.pixelColor(shot.devicePixelRatio() * QPoint(1, control->height() / 2));
  // The summed per-channel distance must stay under 60 to allow for antialiasing; a pixel 20 off
  // in each channel sums to exactly 60 and counts as unmarked.
  return std::abs(pixel.red() - mark.red()) + std::abs(pixel.green() - mark.green()) +
             std::abs(pixel.blue() - mark.blue()) <
         60;
}

// Adds a helper for tests that need the page pushed over another page rather than opened as the
// first route.
class SettingsPageTest : public SettingsFixture {
 protected:
  // Shows `window` with a navigator on a plain first page and the "setting"
  // route (made ahead or not) over it, as the app's window has them.
  Navigator* showOverAPage(RootApplication& window, bool madeAhead) {
    // The "/" route is a bare label, so the settings page is never the first route and gets a back
    // control.
    RouteTable routes;
    routes.add(QStringLiteral("/"), [] { return new QLabel(QStringLiteral("list")); });
    // The factory captures the fixture to reach its services; with `madeAhead` it may run before
    // any push, building a hidden page that waits.
    PageFactory settings = [this] { return new SettingPage(services()); };
    if (madeAhead)
      routes.addMadeAhead(QStringLiteral("setting"), std::move(settings));
    else
      routes.add(QStringLiteral("setting"), std::move(settings));
    auto* navigator = new Navigator(std::move(routes), &window);
    // Zero margins let the navigator fill the window, so grabbed pixels line up with the controls.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
    // The navigator starts on "/" before the window shows, so the first visible page is the label.
    navigator->start(QStringLiteral("/"));
    window.resize(360, 640);
    window.show();
    return navigator;
  }
};

// Checks the layout threshold: 600 and above is wide, below it is narrow.
TEST_F(SettingsPageTest, SixHundredPixelsIsWideAndFiveHundredNinetyNineIsNarrow) {
  struct Case {
    int width;
    bool wide;
  };
  // Two cases straddle the threshold and two sit well away on each side.
  for (const Case& c : {Case{600, true}, Case{599, false}, Case{900, true}, Case{360, false}}) {
    SCOPED_TRACE(c.width);
    open(c.width);
    SettingsLayout* frame = app->page()->frame();
    EXPECT_EQ(frame->isWide(), c.wide);
    EXPECT_EQ(find(QStringLiteral("settingsSidebar")) != nullptr, c.wide);
    EXPECT_EQ(find(QStringLiteral("settingsTopBar")) != nullptr, !c.wide);
    EXPECT_EQ(frame->heading()->isVisible(), c.wide);
    // The sidebar width is checked only when wide; a narrow layout has no sidebar.
    if (c.wide) EXPECT_EQ(frame->navigation()->width(), 172);
    // The content column never grows past 620 pixels, nor past the window.
    QCoreApplication::processEvents();
    // For 900 the bound is 620, and for 360 it is the window's 360.
    EXPECT_LE(frame->content()->width(), std::min(620, c.width));
    EXPECT_GT(frame->content()->width(), 0);
  }
}

TEST_F(SettingsPageTest, TheWindowCrossingSixHundredSwitchesTheNavigation) {
  // Opens one pixel below the threshold and then crosses it, so the switch happens on a live page
  // rather than at build time.
  open(599);
  app->resize(600, 640);
  // The sidebar appears only after the resize is handled, hence the wait.
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("settingsSidebar")) != nullptr; }));
  EXPECT_EQ(find(QStringLiteral("settingsTopBar")), nullptr);
  // The wide heading shows the default section's name.
  EXPECT_EQ(app->page()->frame()->heading()->text(), QStringLiteral("General"));
}

TEST_F(SettingsPageTest, ChoosingTheSelectedTabDoesNotRebuildAndAnotherStartsAtTheTop) {
  SettingPage* page = open(700);
  click(find(QStringLiteral("settingsTab_general")));
  // The build count is taken after the first click, so only the second, repeated click is
  // measured.
  const int builds = page->buildCount();
  click(find(QStringLiteral("settingsTab_general")));
  EXPECT_EQ(page->buildCount(), builds);

  // A short window, so that the General section scrolls.
  app->resize(700, 150);
  QScrollBar* scroll = page->frame()->scrollArea()->verticalScrollBar();
  // The scroll range becomes non-zero only once the shorter window has been laid out.
  ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 0; }));
  // Scrolling to the bottom makes the later reset to the top observable.
  scroll->setValue(scroll->maximum());
  click(find(QStringLiteral("settingsTab_about")));
  EXPECT_EQ(state()->selectedSection(), SettingsSection::kAbout);
  // Choosing a different tab rebuilds exactly once.
  EXPECT_EQ(page->buildCount(), builds + 1);
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_NE(find(QStringLiteral("aboutCard")), nullptr);
  EXPECT_EQ(find<SettingsTab>(QStringLiteral("settingsTab_about"))->isChecked(), true);
  EXPECT_EQ(find<SettingsTab>(QStringLiteral("settingsTab_general"))->isChecked(), false);
}

TEST_F(SettingsPageTest, FirstRouteHasNoBackControlAndOverTheListBackReturnsToIt) {
  // The fixture's page is the first route, so it shows no back control.
  open();
  EXPECT_EQ(find(QStringLiteral("settingsBack")), nullptr);

  // The fixture's window is dropped first, so only the full app window remains.
  app.reset();
  FakeHost host;
  ClipListBackend backend(host);
  auto window = std::make_unique<QuilletApp>(backend.services, quilletRoutes(backend.services));
  window->resize(360, 640);
  window->show();
  // A guarded pointer to the list page; had the list been destroyed, it would read null and the
  // equality check below would fail.
  QPointer<QWidget> list = window->navigator()->currentPage();
  ASSERT_TRUE(window->navigator()->pushNamed(QStringLiteral("setting")));
  auto* page = qobject_cast<SettingPage*>(window->navigator()->currentPage());
  ASSERT_NE(page, nullptr);
  auto* back = page->findChild<QAbstractButton*>(QStringLiteral("settingsBack"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
  back->click();
  // After going back only the "/" route remains, and the same list widget is current again.
  EXPECT_EQ(window->navigator()->routeNames(), QStringList{"/"});
  EXPECT_EQ(window->navigator()->currentPage(), list.data());
  // Nothing may be left waiting on the fake host as it goes.
  EXPECT_TRUE(waitUntil([&] { return !window->isRegisteringHotKey(); }));
  // The window is destroyed before waiting, so the backend's watcher stops with it.
  window.reset();
  EXPECT_TRUE(backend.waitForWatcherStopped());
}

TEST_F(SettingsPageTest, SwitchesAreDisabledUntilThePreferencesHaveLoaded) {
  // Stores false beforehand so the loaded value differs from the switch's initial true.
  ASSERT_TRUE(preferences.setBool(prefkeySoundEffects, false));
  // Opens without waiting, so the checks below see the page before its preferences arrive.
  open(360, /*waitForPreferences=*/false);
  auto* sound = find<SettingsToggle>(QStringLiteral("soundEffectsRow"));
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->toggleSwitch()->isEnabled());
  EXPECT_FALSE(find<QComboBox>(QStringLiteral("itemClickBox"))->isEnabled());
  // Its first value, and a tap does nothing.
  EXPECT_TRUE(sound->value());
  // A click on the disabled row must leave the state unchanged.
  click(sound);
  EXPECT_TRUE(state()->soundEffects());

  ASSERT_TRUE(waitUntil([&] { return state()->preferences(); }));
  // The row is looked up again rather than reused, so the check does not depend on the earlier
  // widget outliving the load.
  sound = find<SettingsToggle>(QStringLiteral("soundEffectsRow"));
  EXPECT_TRUE(sound->toggleSwitch()->isEnabled());
  EXPECT_FALSE(sound->value());
  EXPECT_TRUE(find<QComboBox>(QStringLiteral("itemClickBox"))->isEnabled());
}

TEST_F(SettingsPageTest, GeneralControlsWriteTheirPreferences) {
  open();
  // A tap anywhere on the row toggles, as does the switch itself.
  click(find<SettingsToggle>(QStringLiteral("soundEffectsRow"))->titleLabel());
  find<SettingsToggle>(QStringLiteral("animationEffectsRow"))->toggleSwitch()->click();
  auto* itemClick = find<QComboBox>(QStringLiteral("itemClickBox"));
  // Setting the index alone does not emit `activated`, which is the signal a user's choice raises,
  // so the test emits it itself.
  itemClick->setCurrentIndex(1);
  Q_EMIT itemClick->activated(1);

  // Reloads from storage, so the reads reflect what the page wrote and not values held in memory.
  preferences.reload();
  EXPECT_EQ(preferences.getBool(prefkeySoundEffects), false);
  EXPECT_EQ(preferences.getBool(prefkeyAnimationEffects), false);
  // Index 1 of the box maps to opening the detail on tap.
  EXPECT_EQ(preferences.getBool(prefkeyOpenDetailOnItemTap), true);
  EXPECT_FALSE(find<SettingsToggle>(QStringLiteral("soundEffectsRow"))->value());
  EXPECT_FALSE(
      find<SettingsToggle>(QStringLiteral("animationEffectsRow"))->toggleSwitch()->isChecked());
  EXPECT_EQ(find<QComboBox>(QStringLiteral("itemClickBox"))->currentIndex(), 1);

  // And back.
  click(find<SettingsToggle>(QStringLiteral("soundEffectsRow")));
  preferences.reload();
  EXPECT_EQ(preferences.getBool(prefkeySoundEffects), true);
}

// The screen over another page, driven by the keyboard alone: Tab goes from
// the back control through the tabs to the section's controls and round
// again, and Space turns the focused switch each time, the focus staying on
// it while the section is built anew.
TEST_F(SettingsPageTest, TabGoesThroughTheSectionInOrderAndSpaceTurnsTheFocusedSwitchEachTime) {
  RootApplication window(Theme::quilletSettings());
  Navigator* navigator = showOverAPage(window, false);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(navigator->pushNamed(QStringLiteral("setting")));
  auto* page = qobject_cast<SettingPage*>(navigator->currentPage());
  ASSERT_TRUE(waitUntil([&] { return page->state()->preferences(); }));

  // Where the focus is: a control's name, or its row's.
  const auto focused = [] {
    const QWidget* widget = QApplication::focusWidget();
    if (!widget) return QString();
    // Inner widgets such as a row's switch have no name of their own, so their row's name stands
    // in for them.
    return widget->objectName().isEmpty() ? widget->parentWidget()->objectName()
                                          : widget->objectName();
  };
  // Each key goes to whichever widget holds the focus at that moment.
  const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
  auto* back = page->findChild<QWidget*>(QStringLiteral("settingsBack"));
  ASSERT_NE(back, nullptr);
  // The focus reason is Tab, as if the user had reached the control by keyboard.
  back->setFocus(Qt::TabFocusReason);
  QStringList order{focused()};
  // Eight presses give nine names; the last one wraps back to the back control, so the chain has
  // eight stops.
  for (int i = 0; i < 8; ++i) {
    press(Qt::Key_Tab);
    order << focused();
  }
  EXPECT_EQ(order, QStringList({"settingsBack", "settingsTab_general", "settingsTab_account",
                                "settingsTab_sync", "settingsTab_about", "soundEffectsRow",
                                "animationEffectsRow", "itemClickBox", "settingsBack"}));

  // From the back control, five presses pass the four tabs and land on the sound row.
  for (int i = 0; i < 5; ++i) press(Qt::Key_Tab);
  ASSERT_EQ(focused(), QStringLiteral("soundEffectsRow"));
  // The switch starts on, so the first Space turns it off and the second turns it back on.
  for (const bool value : {false, true}) {
    SCOPED_TRACE(value);
    press(Qt::Key_Space);
    EXPECT_EQ(page->state()->soundEffects(), value);
    auto* sound = page->findChild<SettingsToggle*>(QStringLiteral("soundEffectsRow"));
    EXPECT_EQ(sound->toggleSwitch()->isChecked(), value);
    // The section is rebuilt after each press, yet the focus must stay on the new switch.
    EXPECT_TRUE(sound->toggleSwitch()->hasFocus());
  }
  preferences.reload();
  EXPECT_TRUE(preferences.getBool(prefkeySoundEffects));
  // One more Tab proves the focus chain still works after the rebuilds.
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), QStringLiteral("animationEffectsRow"));
}

// The control with the keyboard focus is marked: a ring in the theme's focus
// colour along its edge, which the same control without the focus lacks.
TEST_F(SettingsPageTest, SwitchesButtonsAndTabsMarkTheKeyboardFocus) {
  open();
  app->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
  // The Account section is selected so the sign-in button exists to be tested.
  state()->selectSection(SettingsSection::kAccount);
  const auto marked = [&](QWidget* control) { return showsFocusMark(app.get(), control); };
  const struct Case {
    const char* what;
    std::function<QWidget*()> control;
  } cases[] = {
      {"tab", [&] { return find(QStringLiteral("settingsTab_general")); }},
      {"button", [&] { return find(QStringLiteral("signInWithGoogleButton")); }},
      {"switch",
       [&] {
         // The switch lives in the General section, so this case selects it first; it comes last
         // because it leaves Account.
         state()->selectSection(SettingsSection::kGeneral);
         return find<SettingsToggle>(QStringLiteral("soundEffectsRow"))->toggleSwitch();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* control = c.control();
    ASSERT_NE(control, nullptr);
    // Clearing the focus first gives the unmarked baseline for the same control.
    control->clearFocus();
    EXPECT_FALSE(marked(control));
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_TRUE(marked(control));
  }
}

// Opened with the mouse from the clip list's menu, the screen puts the focus
// on its back control unseen; the mark comes once the keyboard moves the
// focus there.
TEST_F(SettingsPageTest, OpenedWithTheMouseTheBackControlIsMarkedOnlyOnceTabbedTo) {
  FakeHost host;
  ClipListBackend backend(host);
  auto window = std::make_unique<QuilletApp>(backend.services, quilletRoutes(backend.services));
  window->resize(360, 640);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* menuButton = window->findChild<QAbstractButton*>(QStringLiteral("mainMenuButton"));
  auto* menu = window->findChild<QMenu*>(QStringLiteral("mainMenu"));
  ASSERT_NE(menuButton, nullptr);
  ASSERT_NE(menu, nullptr);
  // The button's press runs the menu; the pointer then picks "Setting" in it.
  QTimer::singleShot(0, menu, [menu] {
    // The action's geometry is valid only once the menu is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* setting = menu->findChild<QAction*>(QStringLiteral("settingAction"));
    ASSERT_NE(setting, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(setting).center());
  });
  QTest::mouseClick(menuButton, Qt::LeftButton);
  SettingPage* page = nullptr;
  // The assignment inside the predicate keeps the page that was found for the checks below.
  ASSERT_TRUE(waitUntil([&] {
    return (page = qobject_cast<SettingPage*>(window->navigator()->currentPage())) != nullptr;
  }));
  // Pending focus and paint events run so the grab shows the settled state.
  QApplication::processEvents();
  auto* back = page->findChild<QWidget*>(QStringLiteral("settingsBack"));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->hasFocus());
  // The focus arrived by mouse, so it is held without the mark.
  EXPECT_FALSE(showsFocusMark(window.get(), back));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // Tab moves the focus to the next control, and the back control stays unmarked.
  EXPECT_FALSE(showsFocusMark(window.get(), back));
  // Shift+Tab brings the focus back by keyboard, which is what draws the mark.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(back->hasFocus());
  EXPECT_TRUE(showsFocusMark(window.get(), back));

  EXPECT_TRUE(waitUntil([&] { return !window->isRegisteringHotKey(); }));
  window.reset();
  EXPECT_TRUE(backend.waitForWatcherStopped());
}

TEST_F(SettingsPageTest, SnackBarsStayTwelveSecondsWhileSigningInAndFourOtherwise) {
  open();
  state()->showError(QStringLiteral("first"));
  EXPECT_EQ(snackBarText(), QStringLiteral("first"));
  // Outside a sign-in, a snack bar lasts 4000 ms.
  EXPECT_EQ(snackBarInterval(), 4000);

  // The page is reopened so the sign-in flag starts fresh.
  app.reset();
  open();
  state()->setSigningIn(true, QStringLiteral("Waiting"));
  state()->showError(QStringLiteral("while signing in"));
  // While a sign-in is in progress the same error lasts 12000 ms.
  EXPECT_EQ(snackBarInterval(), 12000);
}

TEST_F(SettingsPageTest, SwitchingSyncOnSignedOutRemindsAndLeavesTheSwitchOff) {
  open();
  state()->selectSection(SettingsSection::kSync);
  auto* sync = find<SettingsToggle>(QStringLiteral("syncWithCloudRow"));
  ASSERT_NE(sync, nullptr);
  // The user is signed out here, so turning sync on is answered with a reminder instead.
  click(sync);
  auto* dialog = find<AlertDialog>(QStringLiteral("signInReminder"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Sign in?"));
  EXPECT_FALSE(
      find<SettingsToggle>(QStringLiteral("syncWithCloudRow"))->toggleSwitch()->isChecked());

  // "Cancel" leaves the Sync section as it was.
  QList<TextButton*> buttons = dialog->findChildren<TextButton*>();
  // The two buttons are taken by index: index 0 is checked as Cancel and index 1 as Sign In.
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("Cancel"));
  buttons[0]->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(state()->selectedSection(), SettingsSection::kSync);

  // "Sign In" opens the Account section.
  click(find(QStringLiteral("syncWithCloudRow")));
  dialog = nullptr;
  // The first dialog may still exist hidden, so only a visible one is taken.
  for (auto* shown : app->findChildren<AlertDialog*>(QStringLiteral("signInReminder")))
    if (shown->isVisible()) dialog = shown;
  ASSERT_NE(dialog, nullptr);
  buttons = dialog->findChildren<TextButton*>();
  EXPECT_EQ(buttons[1]->text(), QStringLiteral("Sign In"));
  buttons[1]->click();
  EXPECT_EQ(state()->selectedSection(), SettingsSection::kAccount);
  EXPECT_NE(find(QStringLiteral("accountCard")), nullptr);
}

TEST_F(SettingsPageTest, TheSyncAccountRowFollowsSignInAndSignOut) {
  open();
  state()->selectSection(SettingsSection::kSync);
  EXPECT_NE(find(QStringLiteral("syncSignInButton")), nullptr);
  // The user-level address and the password provider's blank one are passed over; the Google
  // provider's address, trimmed of spaces, is expected.
  auth.signIn(cloud::User{
      .uid = QStringLiteral("u1"),
      .email = QStringLiteral(" own@example.com "),
      .providerData = {
          cloud::UserInfo{.providerId = QStringLiteral("password"), .email = QStringLiteral("  ")},
          cloud::UserInfo{.providerId = QStringLiteral("google.com"),
                          .email = QStringLiteral(" g@example.com ")}}});
  EXPECT_EQ(find(QStringLiteral("syncSignInButton")), nullptr);
  // The address of the account row (the link section below it has labels
  // of its own).
  auto accountText = [this] {
    auto* section = find<SyncAccountSection>(QStringLiteral("syncAccountSection"));
    // The full address is read from the subtitle's tooltip.
    return section ? section->row()->subtitle()->toolTip() : QString();
  };
  EXPECT_EQ(accountText(), QStringLiteral("g@example.com"));

  // A user with no address at all falls back to the text "Signed in".
  auth.signIn(cloud::User{.uid = QStringLiteral("u2")});
  EXPECT_EQ(accountText(), QStringLiteral("Signed in"));
  auth.signOut();
  EXPECT_NE(find(QStringLiteral("syncSignInButton")), nullptr);
}

TEST_F(SettingsPageTest, AboutShowsTheVersionAndBuildNumber) {
  struct Case {
    const char* version;
    const char* build;
    const char* shown;
  };
  for (const Case& c : {Case{"2.4.1", "57", "Version 2.4.1 (57)"},
                        Case{"2.4.1", "", "Version 2.4.1"}, Case{"", "", "Version Loading…"}}) {
    SCOPED_TRACE(c.shown);
    // Set before each opening, so each case's page reads its own values.
    packageInfo = {QString::fromUtf8(c.version), QString::fromUtf8(c.build)};
    open();
    state()->selectSection(SettingsSection::kAbout);
    EXPECT_EQ(find<QLabel>(QStringLiteral("versionLabel"))->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(find<QLabel>(QStringLiteral("websiteAddress"))->text(),
              QStringLiteral("https://quillet.example/app"));
  }
}

TEST_F(SettingsPageTest, TheBuildsOwnVersionIsShownByDefault) {
  // Reads the running program's own package information, waiting for the task to finish.
  PackageInfo info = waitFor(PackageInfo::fromPlatform());
  EXPECT_FALSE(info.version.isEmpty());
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(info.version).hasMatch());
  // The one the program's version block holds too (the Windows host's test
  // reads it from the built program).
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(info.buildNumber).hasMatch());

  // Set before opening; the expected text then comes from the platform values read above.
  buildsPackageInfo = true;
  open();
  state()->selectSection(SettingsSection::kAbout);
  // The section is built anew when the information arrives.
  const auto shown = [&] {
    auto* version = find<QLabel>(QStringLiteral("versionLabel"));
    return version ? version->text() : QString();
  };
  // Version 2.4.1 with build 57, for instance, gives "Version 2.4.1 (57)".
  const QString expected = "Version " + info.version + " (" + info.buildNumber + ")";
  waitUntil([&] { return shown() == expected; });
  EXPECT_EQ(shown(), expected);
}

TEST_F(SettingsPageTest, OpeningTheWebsiteReportsAFailureByItsLabel) {
  open();
  state()->selectSection(SettingsSection::kAbout);
  click(find(QStringLiteral("openWebsiteButton")));
  // The fixture records every URL the page asks to launch.
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], QUrl(QStringLiteral("https://quillet.example/app")));
  // A launch that succeeds shows no snack bar.
  EXPECT_EQ(snackBarText(), QString());

  // Later launches then report failure.
  launchAnswer = false;
  click(find(QStringLiteral("openWebsiteButton")));
  // The failure comes back asynchronously, hence the wait.
  ASSERT_TRUE(waitUntil([&] { return !snackBarText().isEmpty(); }));
  EXPECT_EQ(snackBarText(), QStringLiteral("Unable to open the website."));
}

TEST_F(SettingsPageTest, AScreenClosedWhileWaitingShowsNothing) {
  open();
  state()->selectSection(SettingsSection::kAbout);
  // The launch stays pending until the test completes it.
  pendingLaunch = std::make_shared<Completer<bool>>();
  click(find(QStringLiteral("openWebsiteButton")));
  ASSERT_EQ(launched.size(), 1u);
  QPointer<SettingPage> page = app->page();
  // The window stays; only the screen goes.
  delete page.data();
  // The launch completes only after the page is gone; pending events then run any continuation.
  pendingLaunch->complete(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(snackBarText(), QString());
}

TEST_F(SettingsPageTest, AScreenMadeAheadOpensWithWhatHoldsNowAndEachCloseLetsItGo) {
  RootApplication window(Theme::quilletApp());
  Navigator* navigator = showOverAPage(window, true);
  // Finds a made-ahead page: hidden, and with its preferences already loaded.
  const auto waiting = [&] {
    for (SettingPage* page : window.findChildren<SettingPage*>())
      if (page->isHidden() && page->state()->preferences()) return page;
    return static_cast<SettingPage*>(nullptr);
  };

  QPointer<SettingPage> previous;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Rounds alternate: even rounds have sound off and are signed in, odd rounds have sound on and
    // are signed out.
    const bool sound = round % 2 == 1;
    const bool signedIn = round % 2 == 0;
    // Waits for the next page to be built ahead before changing anything.
    ASSERT_TRUE(waitUntil([&] { return waiting() != nullptr; }));
    // Changed while the screen is closed and its next page waits.
    ASSERT_TRUE(preferences.setBool(prefkeySoundEffects, sound));
    if (signedIn)
      auth.signIn(QStringLiteral("u%1").arg(round));
    else
      auth.signOut();

    ASSERT_TRUE(navigator->pushNamed(QStringLiteral("setting")));
    auto* page = qobject_cast<SettingPage*>(navigator->currentPage());
    ASSERT_NE(page, nullptr);
    // Each opening gets a fresh page, never the one closed before.
    EXPECT_NE(page, previous.data());
    EXPECT_EQ(page->state()->selectedSection(), SettingsSection::kGeneral);
    auto* row = page->findChild<SettingsToggle*>(QStringLiteral("soundEffectsRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value(), sound);
    EXPECT_TRUE(row->toggleSwitch()->isEnabled());
    EXPECT_EQ(page->state()->user().has_value(), signedIn);
    EXPECT_NE(page->findChild<QAbstractButton*>(QStringLiteral("settingsBack")), nullptr);

    // What is chosen in one opening is not there in the next.
    page->state()->selectSection(SettingsSection::kAbout);
    previous = page;
    ASSERT_TRUE(navigator->pop());
    // Runs deferred deletions now, so the popped page is destroyed before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(previous.isNull());
    // At most one page remains: the next one made ahead.
    EXPECT_LE(window.findChildren<SettingPage*>().size(), 1);
  }
}

// The screen's texts in three languages; the product name and the web-site
// address stay as they are.
struct LanguageCase {
  // The locale name handed to the fixture; its first two letters also name the test instance.
  const char* locale;
  const char* title;
  const char* general;
  const char* sound;
  // The expected version line; the numbers are the same in every locale.
  const char* version;
};

class SettingsLanguageTest : public SettingsFixture,
                             public testing::WithParamInterface<LanguageCase> {
 protected:
  // The parameter is read in the constructor, so the fixture is built with that locale.
  SettingsLanguageTest() : SettingsFixture({GetParam().locale}) {}
};

TEST_P(SettingsLanguageTest, TextsComeFromTheWindowsCatalogue) {
  const LanguageCase& c = GetParam();
  // Opened wide so that the section heading is visible.
  open(800);
  EXPECT_EQ(find<QLabel>(QStringLiteral("settingsTitle"))->text(), QString::fromUtf8(c.title));
  EXPECT_EQ(app->page()->frame()->heading()->text(), QString::fromUtf8(c.general));
  EXPECT_EQ(find<SettingsToggle>(QStringLiteral("soundEffectsRow"))->titleLabel()->text(),
            QString::fromUtf8(c.sound));
  state()->selectSection(SettingsSection::kAbout);
  EXPECT_EQ(find<QLabel>(QStringLiteral("versionLabel"))->text(), QString::fromUtf8(c.version));
  EXPECT_EQ(find<QLabel>(QStringLiteral("productName"))->text(), QStringLiteral("Quillet"));
  EXPECT_EQ(find<QLabel>(QStringLiteral("websiteAddress"))->text(),
            QStringLiteral("https://quillet.example/app"));
}

// Each instance is named by the first two letters of its locale, so "en-US" becomes "en".
INSTANTIATE_TEST_SUITE_P(
    Languages, SettingsLanguageTest,
    testing::Values(
        LanguageCase{"en-US", "Settings", "General", "Sound effects", "Version 2.4.1 (57)"},
        LanguageCase{"de-DE", "Einstellungen", "Allgemein", "Soundeffekte", "Version 2.4.1 (57)"},
        LanguageCase{"ja-JP", "設定", "一般", "効果音", "バージョン 2.4.1 (57)"}),
    [](const auto& info) { return std::string(info.param.locale).substr(0, 2); });

}  // namespace
}  // namespace quillet::test
