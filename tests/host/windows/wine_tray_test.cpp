// The tray icon of quillet_desk.exe under Wine on the test desktop: Wine's
// shell docks the icon into trayer (XEmbed) as a window of its explorer.exe,
// and xdotool clicks it as a user would.
#include <gtest/gtest.h>

#include <QRect>
#include <QThread>

#include "core/wait.h"
#include "host/common/popup_placement.h"
#include "tests/host/desktop_tools.h"
#include "tests/host/windows/wine_host.h"

namespace quillet::test {
namespace {

using codec::List;
using host::ScreenRect;
using host::TrayAnchor;
using codec::Map;
using codec::Value;

class WineTrayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTestDesktop()) GTEST_SKIP() << "needs the test desktop (./quillet test starts it)";
  }
};

// The docked tray icon: the window of Wine's explorer.exe inside trayer's
// panel (its other windows are unmapped, 1 x 1, or the icon's tooltip).
QRect trayIconRect() {
  QRect found;
  waitUntil([&] {
    const unsigned long panel = findWindow("panel", true);
    if (!panel) return false;
    const QRect panelRect = windowGeometry(panel);
    const QList<QByteArray> ids =
        runTool("xdotool", {"search", "--onlyvisible", "--classname", "^explorer.exe$"}).split('\n');
    for (const QByteArray& id : ids) {
      if (id.trimmed().isEmpty()) continue;
      const QRect rect = windowGeometry(id.trimmed().toULong());
      if (rect.width() > 4 && rect.height() > 4 && panelRect.contains(rect)) {
        found = rect;
        return true;
      }
    }
    return false;
  });
  return found;
}

void clickAt(const QPoint& point, int button) {
  runTool("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click",
                      QString::number(button)});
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
      PlacePopupNearTray(TrayAnchor(std::nullopt, click.x(), click.y()), {0, 0, 1280, 800}, 96);
  ASSERT_TRUE(expected);
  const Map window = host.request("window");
  EXPECT_EQ(windowRect(window), *expected);

  // A second click within the double-click time (Wine's is Windows' 500 ms)
  // is the second half of a double click, which keeps the pop-up open; a
  // user closing it clicks again later.
  QThread::msleep(600);
  clickAt(click, 1);
  EXPECT_TRUE(waitUntil([&] { return !popupVisible(host); }));
}

struct MenuCase {
  const char* locale;
  const char* open;
  const char* quit;
};

// ctest lists the cases by their locale.
void PrintTo(const MenuCase& menuCase, std::ostream* out) { *out << menuCase.locale; }

class WineTrayMenuTest : public WineTrayTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(WineTrayMenuTest, MenuSpeaksTheUsersLanguageAndQuitEndsWithZero) {
  // Wine takes the user's UI languages from the locale variables.
  WineHost host({{QStringLiteral("LC_ALL=") + GetParam().locale}, {}, {}});
  ASSERT_TRUE(host.isStarted());
  const QRect icon = trayIconRect();
  ASSERT_FALSE(icon.isEmpty()) << "the tray icon never docked";
  clickAt(icon.center(), 3);
  Map menu;
  const List* texts = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    menu = host.request("menu");
    texts = field(menu, "texts").getIf<List>();
    return texts && texts->size() == 2;
  }));
  EXPECT_EQ(*(*texts)[0].getIf<std::string>(), GetParam().open);
  EXPECT_EQ(*(*texts)[1].getIf<std::string>(), GetParam().quit);
  const auto* quitRect = (*field(menu, "rects").getIf<List>())[1].getIf<List>();
  ASSERT_TRUE(quitRect);
  const QPoint quit(int(intOf((*quitRect)[0]) + intOf((*quitRect)[2])) / 2,
                    int(intOf((*quitRect)[1]) + intOf((*quitRect)[3])) / 2);
  clickAt(quit, 1);
  EXPECT_EQ(host.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, WineTrayMenuTest,
                         testing::Values(MenuCase{"de_DE.UTF-8", "Quillet öffnen", "Beenden"},
                                         MenuCase{"zh_TW.UTF-8", "打開 Quillet", "結束"},
                                         MenuCase{"en_US.UTF-8", "Open Quillet", "Quit"}),
                         [](const auto& info) { return std::string(info.param.locale).substr(0, 2); });

}  // namespace
}  // namespace quillet::test
