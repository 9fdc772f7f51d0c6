// The tray icon of quillet_desk.exe under Wine on the test desktop: Wine's
// shell docks the icon into trayer (XEmbed) as a window of its explorer.exe,
// and xdotool clicks it as a user would.
#include <gtest/gtest.h>

#include <QRect>
#include <QScopeGuard>

#include <algorithm>

#include "core/wait.h"
#include "host/common/popup_placement.h"
#include "tests/host/desktop_tools.h"
#include "tests/host/windows/wine_host.h"

namespace quillet::test {
namespace {

using codec::List;
using codec::Map;
using codec::MethodReply;
using codec::Value;
using host::ScreenRect;
using host::trayAnchor;

const QString kFeedback = "com.vessant.orrel.quillet.windows.feedback";
const QString kImage = "com.vessant.orrel.quillet.windows.image";
// Windows' numbers: Shell_NotifyIcon's messages, WM_THEMECHANGED.
constexpr std::int64_t NIM_ADD = 0;
constexpr std::int64_t NIM_MODIFY = 1;
constexpr std::int64_t NIM_DELETE = 2;
constexpr std::int64_t NIM_SETVERSION = 4;
constexpr std::int32_t WM_THEMECHANGED = 0x031A;

class WineTrayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTestDesktop()) GTEST_SKIP() << "needs the test desktop (./quillet test starts it)";
  }
};

// The docked tray icon: the window of Wine's explorer.exe inside trayer's
// panel (its other windows are unmapped, 1 x 1, or the icon's tooltip); an
// empty rectangle when there is none now.
QRect dockedTrayIcon() {
  const unsigned long panel = findWindow("panel", true);
  if (!panel) return {};
  const QRect panelRect = windowGeometry(panel);
  const QList<QByteArray> ids =
      runTool("xdotool", {"search", "--onlyvisible", "--classname", "^explorer.exe$"}).split('\n');
  for (const QByteArray& id : ids) {
    if (id.trimmed().isEmpty()) continue;
    const QRect rect = windowGeometry(id.trimmed().toULong());
    if (rect.width() > 4 && rect.height() > 4 && panelRect.contains(rect)) return rect;
  }
  return {};
}

// The docked tray icon, once it has docked.
QRect trayIconRect() {
  QRect found;
  waitUntil([&] { return !(found = dockedTrayIcon()).isEmpty(); });
  return found;
}

// A click as a person makes it: the button stays down for a moment (the host
// tells a press that takes the focus from its pop-up by the button that is
// still down).
void clickAt(const QPoint& point, int button) {
  runTool("xdotool",
          {"mousemove", QString::number(point.x()), QString::number(point.y()), "mousedown",
           QString::number(button), "sleep", "0.1", "mouseup", QString::number(button)});
}

// The tray menu, opened with a right click on the icon: its texts and the
// items' rectangles ("menu" of the scripted module); empty when it did not open.
Map openTrayMenu(WineHost& host, const QRect& icon) {
  clickAt(icon.center(), 3);
  Map menu;
  waitUntil([&] {
    menu = host.request("menu");
    const auto* texts = field(menu, "texts").getIf<List>();
    return texts && texts->size() == 2;
  });
  return menu;
}

void clickMenuItem(const Map& menu, std::size_t index) {
  const auto* rects = field(menu, "rects").getIf<List>();
  const auto* rect = rects && rects->size() > index ? (*rects)[index].getIf<List>() : nullptr;
  ASSERT_TRUE(rect) << "no such menu item";
  clickAt(QPoint(int(intOf((*rect)[0]) + intOf((*rect)[2])) / 2,
                 int(intOf((*rect)[1]) + intOf((*rect)[3])) / 2),
          1);
}

// The mean brightness (0 to 1) of a part of the screen, as a screenshot shows it.
double screenBrightness(const QRect& part) {
  const QString geometry =
      QString("%1x%2+%3+%4").arg(part.width()).arg(part.height()).arg(part.x()).arg(part.y());
  return runTool("import", {"-window", "root", "-crop", geometry, "+repage", "-format",
                            "%[fx:mean]", "info:"})
      .toDouble();
}

ScreenRect windowRect(const Map& window) {
  return {int(intOf(field(window, "left"))), int(intOf(field(window, "top"))),
          int(intOf(field(window, "right"))), int(intOf(field(window, "bottom")))};
}

bool popupVisible(WineHost& host) {
  const Map window = host.request("window");
  const auto* visible = field(window, "visible").getIf<bool>();
  return visible && *visible;
}

// What the pop-up window did, in order, for failure messages (the tray
// icon's events by their number).
std::string windowHistory(const WineHost& host) {
  QList<std::pair<std::int64_t, std::string>> all;
  for (const char* name : {"shown", "hidden", "activated", "deactivated", "trayEvent"}) {
    for (const Map& event : host.events(name)) {
      const std::int64_t code = intOf(field(event, "code"));
      all.append({intOf(field(event, "ticks")), code ? std::to_string(code) : std::string(name)});
    }
  }
  std::sort(all.begin(), all.end());
  std::string history = "window history (ms):";
  for (const auto& [ticks, name] : all) history += " " + std::to_string(ticks / 10000) + " " + name;
  return history;
}

// Wine's double-click time, Windows' default.
constexpr int kDoubleClickMs = 500;

// Lets the test's events run for a while: a click after it is a new click,
// not the second half of a double click.
void passDoubleClickTime() {
  waitUntil([] { return false; }, std::chrono::milliseconds(kDoubleClickMs + 100));
}

TEST_F(WineTrayTest, ClickShowsThePopupPlacedNextToTheIconAndAnotherHidesIt) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  const QRect icon = trayIconRect();
  ASSERT_FALSE(icon.isEmpty()) << "the tray icon never docked";
  EXPECT_FALSE(popupVisible(host));

  const QPoint click = icon.center();
  clickAt(click, 1);
  ASSERT_TRUE(waitUntil([&] { return popupVisible(host); }));
  // Wine's shell does not implement Shell_NotifyIconGetRect (E_NOTIMPL), so
  // the host places the pop-up around the click point, as it does on Windows
  // when the shell gives no rectangle. The test desktop has no taskbar: the
  // work area is the whole 1280 x 800 screen, at 96 dpi. The icon sits in the
  // top half: the pop-up opens below it, its right edge on the click point.
  const auto expected =
      placePopupNearTray(trayAnchor(std::nullopt, click.x(), click.y()), {0, 0, 1280, 800}, 96);
  ASSERT_TRUE(expected);
  const Map window = host.request("window");
  EXPECT_EQ(windowRect(window), *expected);

  // A second click within the double-click time is the second half of a
  // double click, which keeps the pop-up open; a user closing it clicks
  // again later.
  passDoubleClickTime();
  clickAt(click, 1);
  EXPECT_TRUE(waitUntil([&] { return !popupVisible(host); })) << windowHistory(host);
}

enum class Step {
  Click,                 // a left click on the icon
  DoubleClick,           // two, 100 ms apart
  RightClickAndEscape,   // the tray menu, dismissed with Escape
  FocusElsewhere,        // another window takes the focus, the pointer still on the icon
  FocusElsewhereOnShow,  // the same, as soon as the pop-up has shown
  Wait,                  // past the double-click time
};

struct ClickCase {
  const char* name;
  std::vector<Step> steps;
  bool endsVisible;
};

// A pop-up that loses the focus hides, and only the click whose press took
// the focus from it counts as the one that closed it.
TEST_F(WineTrayTest, PopupHidesWithoutFocusAndEachNewClickOnTheIconToggles) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  WineHelper helper;
  const QRect icon = trayIconRect();
  ASSERT_FALSE(icon.isEmpty()) << "the tray icon never docked";
  const QPoint click = icon.center();
  using enum Step;
  const ClickCase cases[] = {
      {"a click opens it", {Click}, true},
      {"a click later closes it", {Click, Wait, Click}, false},
      {"a double click opens it", {DoubleClick}, true},
      {"deactivated: hidden", {Click, Wait, FocusElsewhere}, false},
      // Hidden by losing the focus while the pointer was on the icon, but
      // not by this click's press.
      {"a click after the dismissed menu opens it",
       {Click, Wait, RightClickAndEscape, Click},
       true},
      {"a click after another window took the focus opens it",
       {Click, Wait, FocusElsewhere, Wait, Click},
       true},
      // The pointer still rests on the icon, and no button was down when
      // the pop-up lost the focus.
      {"a click right after another window took the focus opens it",
       {Click, Wait, FocusElsewhere, Click},
       true},
      // The pointer is still on the icon within the double-click time, and
      // no second click comes.
      {"focus taken right after the opening click: hidden", {FocusElsewhereOnShow, Click}, false},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (popupVisible(host)) {
      clickAt(click, 1);
      ASSERT_TRUE(waitUntil([&] { return !popupVisible(host); }));
    }
    passDoubleClickTime();
    const int shownBefore = host.eventCount("shown");
    for (const Step step : c.steps) {
      switch (step) {
        case Click:
          clickAt(click, 1);
          break;
        case DoubleClick:
          runTool("xdotool", {"mousemove", QString::number(click.x()), QString::number(click.y()),
                              "click", "--repeat", "2", "--delay", "100", "1"});
          break;
        case RightClickAndEscape:
          ASSERT_TRUE(host.waitForEvents("shown", shownBefore + 1));
          clickAt(click, 3);
          ASSERT_TRUE(waitUntil([&] {
            const Map menu = host.request("menu");
            const auto* texts = field(menu, "texts").getIf<List>();
            return texts && !texts->empty();
          }));
          runTool("xdotool", {"key", "Escape"});
          // The right press on the icon (or, under Wine, also the menu's
          // closing) took the focus from the pop-up.
          ASSERT_TRUE(waitUntil([&] { return !popupVisible(host); })) << windowHistory(host);
          break;
        case FocusElsewhere:
          ASSERT_TRUE(host.waitForEvents("shown", shownBefore + 1));
          ASSERT_EQ(helper.command("focus"), "ok");
          ASSERT_TRUE(waitUntil([&] { return !popupVisible(host); }));
          break;
        case FocusElsewhereOnShow:
          ASSERT_EQ(helper.command("focus"), "ok");  // the helper's window is there
          host.request("focusOnShow");
          break;
        case Wait:
          passDoubleClickTime();
          break;
      }
    }
    if (c.endsVisible) {
      EXPECT_TRUE(waitUntil([&] { return popupVisible(host); }));
      // And it stays: no deferred hide follows.
      passDoubleClickTime();
      EXPECT_TRUE(popupVisible(host));
    } else {
      EXPECT_TRUE(waitUntil([&] { return host.eventCount("shown") > shownBefore; }));
      EXPECT_TRUE(waitUntil([&] { return !popupVisible(host); })) << windowHistory(host);
    }
  }
}

// A program that offers its clipboard data to be rendered on request and
// then hangs: the reads wait for it on a thread of their own, so the pop-up
// still opens and paints and "Quit" still ends the program at once, and a
// read's deadline frees the clipboard for the other programs meanwhile.
TEST_F(WineTrayTest, HangingClipboardOwnerHoldsNeitherThePopupNorQuit) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  const QRect icon = trayIconRect();
  ASSERT_FALSE(icon.isEmpty()) << "the tray icon never docked";
  WineHelper owner;
  // It hangs for longer than any wait of the test, until it is ended.
  ASSERT_EQ(owner.command("silent 600000 png text"), "ok");
  const int image = host.postCall(kImage, "readImage");

  clickAt(icon.center(), 1);
  ASSERT_TRUE(waitUntil([&] { return popupVisible(host); })) << windowHistory(host);
  // Painted: the view's background (the system's window colour, white here)
  // fills it; its title stands in the middle.
  const ScreenRect popup = windowRect(host.request("window"));
  EXPECT_TRUE(waitUntil(
      [&] { return screenBrightness(QRect(popup.left + 8, popup.top + 8, 40, 40)) > 0.99; }));

  // The image read ends at its deadline, and the clipboard is free again
  // while the owner still hangs.
  const auto imageReply = host.replyTo(image);
  ASSERT_TRUE(imageReply);
  EXPECT_EQ(imageReply->errorCode, "Clipboard error");
  EXPECT_EQ(imageReply->errorMessage,
            std::optional<std::string>("The clipboard owner did not render its data in time"));
  WineHelper other;
  EXPECT_EQ(other.command("hold 1"), "ok");

  // "Quit" while a text read waits for the owner (and holds the clipboard
  // until its own deadline).
  host.postCall(kImage, "readText", Value(Map{{Value("limit"), Value(1000)}}));
  clickMenuItem(openTrayMenu(host, icon), 1);
  EXPECT_EQ(host.waitForExit(), 0);
}

// However the program ends, the app module hears of it and its end is
// awaited: the tray icon goes only after it, and the exit code is 0.
TEST_F(WineTrayTest, EndOfTheProgramReachesTheAppModuleAndIsAwaited) {
  for (const bool sessionEnd : {false, true}) {
    SCOPED_TRACE(sessionEnd ? "the user's session ends" : "Quit in the tray menu");
    WineHost host;
    ASSERT_TRUE(host.isStarted());
    const QRect icon = trayIconRect();
    ASSERT_FALSE(icon.isEmpty()) << "the tray icon never docked";
    // The module's end takes a while, running the message loop meanwhile.
    host.request("endWork", {{Value("ms"), Value(std::int32_t(1500))}});
    std::int64_t sessionEndReturned = 0;
    if (sessionEnd) {
      WineHelper system;
      const QStringList answer = system.command("end-session").split(' ');
      ASSERT_EQ(answer.value(0), "ok");
      EXPECT_EQ(answer.value(1), "1") << "the session's end was refused";
      sessionEndReturned = answer.value(2).toLongLong();
    } else {
      clickMenuItem(openTrayMenu(host, icon), 1);
    }
    ASSERT_TRUE(host.waitForEvents("ended", 1));
    ASSERT_TRUE(waitUntil([&] {
      const QList<Map> tray = host.events("tray");
      return !tray.isEmpty() && intOf(field(tray.last(), "message")) == NIM_DELETE;
    }));
    EXPECT_EQ(host.waitForExit(), 0);

    EXPECT_EQ(host.eventCount("ending"), 1);
    EXPECT_EQ(host.eventCount("ended"), 1);
    const Map ended = host.events("ended").first();
    EXPECT_EQ(field(ended, "answered"), Value(true)) << "the host stopped answering the app";
    const QList<Map> tray = host.events("tray");
    EXPECT_GT(intOf(field(tray.last(), "ticks")), intOf(field(ended, "ticks")));
    // Windows may end the process once WM_ENDSESSION has been answered: all
    // of the end comes before.
    if (sessionEnd) EXPECT_LT(intOf(field(tray.last(), "ticks")), sessionEndReturned);
    EXPECT_TRUE(waitUntil([] { return dockedTrayIcon().isEmpty(); }));
  }
}

const QString kPersonalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The tray events from the index-th on: {message, icon resource}.
QList<std::pair<std::int64_t, std::int64_t>> trayCalls(const WineHost& host, qsizetype from) {
  QList<std::pair<std::int64_t, std::int64_t>> calls;
  const QList<Map> events = host.events("tray");
  for (qsizetype i = from; i < events.size(); ++i)
    calls.append({intOf(field(events[i], "message")), intOf(field(events[i], "icon"))});
  return calls;
}

// The icon resources of the dark and light taskbar's sets: rest, frames 1 to 3.
constexpr std::int64_t kDark[] = {106, 107, 108, 109};
constexpr std::int64_t kLight[] = {110, 102, 103, 104};

TEST_F(WineTrayTest, TrayIconAnimatesFollowsTheTaskbarThemeAndComesBackAfterATaskbarRestart) {
  WineHelper helper;
  ASSERT_EQ(helper.command("dword SystemUsesLightTheme - " + kPersonalize), "ok");
  const auto restoreTheme =
      qScopeGuard([&] { helper.command("dword SystemUsesLightTheme - " + kPersonalize); });
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  ASSERT_FALSE(trayIconRect().isEmpty()) << "the tray icon never docked";
  // No theme value: the dark taskbar's rest icon, added and then given its
  // version (both before the animation's calls are counted).
  ASSERT_TRUE(host.waitForEvents("tray", 2));
  EXPECT_EQ(trayCalls(host, 0).mid(0, 2), (QList<std::pair<std::int64_t, std::int64_t>>{
                                              {NIM_ADD, kDark[0]}, {NIM_SETVERSION, kDark[0]}}));

  // One run however often it is asked for: frames 1, 2, 3 at once and every
  // 115 ms, then the rest icon.
  const auto modifies = [](std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    return QList<std::pair<std::int64_t, std::int64_t>>{
        {NIM_MODIFY, a}, {NIM_MODIFY, b}, {NIM_MODIFY, c}, {NIM_MODIFY, d}};
  };
  qsizetype from = host.eventCount("tray");
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(host.call(kFeedback, "rotate")->kind, MethodReply::Kind::Success);
  ASSERT_TRUE(host.waitForEvents("tray", int(from) + 4));
  waitUntil([] { return false; }, std::chrono::milliseconds(400));  // nothing more comes
  EXPECT_EQ(trayCalls(host, from), modifies(kDark[1], kDark[2], kDark[3], kDark[0]));
  const QList<Map> run = host.events("tray").mid(from);
  ASSERT_EQ(run.size(), 4);
  // Frames 2, 3 and the rest icon each come a period later: at least two
  // periods pass between frame 1 and the rest icon (ticks: 100 ns).
  EXPECT_GE(intOf(field(run[3], "ticks")) - intOf(field(run[0], "ticks")), 2 * 115 * 10000);

  // The taskbar turns light while frame 2 shows: frame 2 of the light set at
  // once, then frame 3 of it and the light rest icon. (The host takes
  // WM_THEMECHANGED as it takes WM_SETTINGCHANGE, which cannot be posted.)
  ASSERT_EQ(helper.command("dword SystemUsesLightTheme 1 " + kPersonalize), "ok");
  from = host.eventCount("tray");
  host.request("postOnIcon", {{Value("icon"), Value(std::int32_t(kDark[2]))},
                              {Value("message"), Value(WM_THEMECHANGED)}});
  ASSERT_EQ(host.call(kFeedback, "rotate")->kind, MethodReply::Kind::Success);
  ASSERT_TRUE(host.waitForEvents("tray", int(from) + 5))
      << testing::PrintToString(trayCalls(host, from));
  EXPECT_EQ(trayCalls(host, from),
            (QList<std::pair<std::int64_t, std::int64_t>>{{NIM_MODIFY, kDark[1]},
                                                          {NIM_MODIFY, kDark[2]},
                                                          {NIM_MODIFY, kLight[2]},
                                                          {NIM_MODIFY, kLight[3]},
                                                          {NIM_MODIFY, kLight[0]}}));

  // The taskbar restarts without the icon and announces "TaskbarCreated":
  // the rest icon of the current theme is added again and docks.
  from = host.eventCount("tray");
  ASSERT_EQ(helper.command("restart-taskbar"), "ok");
  ASSERT_TRUE(host.waitForEvents("tray", int(from) + 2));
  const QList<Map> added = host.events("tray").mid(from);
  EXPECT_EQ(trayCalls(host, from).mid(0, 2),
            (QList<std::pair<std::int64_t, std::int64_t>>{{NIM_ADD, kLight[0]},
                                                          {NIM_SETVERSION, kLight[0]}}));
  EXPECT_EQ(field(added.first(), "ok"), Value(true));
  EXPECT_FALSE(trayIconRect().isEmpty());

  // Back to a dark taskbar at rest: the dark rest icon.
  ASSERT_EQ(helper.command("dword SystemUsesLightTheme 0 " + kPersonalize), "ok");
  from = host.eventCount("tray");
  ASSERT_EQ(helper.command("setting-changed"), "ok");
  ASSERT_TRUE(host.waitForEvents("tray", int(from) + 1));
  EXPECT_EQ(trayCalls(host, from),
            (QList<std::pair<std::int64_t, std::int64_t>>{{NIM_MODIFY, kDark[0]}}));
}

struct MenuCase {
  const char* locale;
  const char* open;
  const char* quit;
};

// ctest lists the cases by their locale.
void PrintTo(const MenuCase& menuCase, std::ostream* out) {
  *out << menuCase.locale;
}

class WineTrayMenuTest : public WineTrayTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(WineTrayMenuTest, MenuSpeaksTheUsersLanguageAndQuitEndsWithZero) {
  // Wine takes the user's UI languages from the locale variables.
  WineHost host({{QStringLiteral("LC_ALL=") + GetParam().locale}, {}, {}});
  ASSERT_TRUE(host.isStarted());
  const QRect icon = trayIconRect();
  ASSERT_FALSE(icon.isEmpty()) << "the tray icon never docked";
  const Map menu = openTrayMenu(host, icon);
  const auto* texts = field(menu, "texts").getIf<List>();
  ASSERT_TRUE(texts && texts->size() == 2);
  EXPECT_EQ(*(*texts)[0].getIf<std::string>(), GetParam().open);
  EXPECT_EQ(*(*texts)[1].getIf<std::string>(), GetParam().quit);
  clickMenuItem(menu, 1);
  EXPECT_EQ(host.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, WineTrayMenuTest,
                         testing::Values(MenuCase{"de_DE.UTF-8", "Quillet öffnen", "Beenden"},
                                         MenuCase{"zh_TW.UTF-8", "打開 Quillet", "結束"},
                                         MenuCase{"en_US.UTF-8", "Open Quillet", "Quit"}),
                         [](const auto& info) {
                           return std::string(info.param.locale).substr(0, 2);
                         });

}  // namespace
}  // namespace quillet::test
