// The desktop support that the desktop tests and the desk benchmarks share:
// clicking a tray icon only where a click reaches it and seeing a window open
// (tests/host/desktop_tools.h), and ending an installed program within a
// limit (tests/host/linux/installed_desk.h).
//
// The tray here is the test's own: a panel window with a holder inside, laid
// out the way trayer docks an icon: the icon is mapped inside a holder of
// 1 x 1 pixels at (-1, -1), which shows nothing of it, and only then is the
// holder moved and sized to show it.
#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <csignal>
#include <thread>

#include "core/wait.h"
#include "tests/host/desktop_tools.h"
#include "tests/host/linux/installed_desk.h"

// Last: X11's macros clash with names of Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

const char kIconClass[] = "desktop_support_test_icon";

class FakeTray {
 public:
  FakeTray() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    const Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    panel_ = XCreateWindow(display_, root, 300, 200, 200, 30, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect, &attributes);
    holder_ = XCreateSimpleWindow(display_, panel_, -1, -1, 1, 1, 0, 0, 0);
    icon_ = XCreateSimpleWindow(display_, holder_, 0, 0, 22, 22, 0, 0, 0);
    XClassHint hint{const_cast<char*>(kIconClass), const_cast<char*>(kIconClass)};
    XSetClassHint(display_, icon_, &hint);
    XSelectInput(display_, icon_, ButtonPressMask);
    XMapWindow(display_, icon_);
    XMapWindow(display_, holder_);
    XMapWindow(display_, panel_);
    XSync(display_, False);
  }
  ~FakeTray() {
    if (!display_) return;
    XDestroyWindow(display_, panel_);
    XCloseDisplay(display_);
  }

  // Lays the icon out where it shows: the panel's right end, 22 x 28.
  void layOut() {
    XMoveResizeWindow(display_, holder_, 177, 1, 22, 28);
    XResizeWindow(display_, icon_, 22, 28);
    XSync(display_, False);
  }

  QRect placedRect() const { return {300 + 177, 200 + 1, 22, 28}; }

  // The presses the icon received so far.
  int presses() {
    int count = 0;
    XSync(display_, False);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      count += event.type == ButtonPress && event.xbutton.window == icon_;
    }
    return count;
  }

  bool isOpen() const { return display_ != nullptr; }

 private:
  Display* display_;
  Window panel_ = 0, holder_ = 0, icon_ = 0;
};

class DesktopSupportTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTestDesktop()) GTEST_SKIP() << "needs the test desktop (./quillet test starts it)";
  }
};

TEST_F(DesktopSupportTest, AnIconIsPlacedOnlyOnceItShows) {
  FakeTray tray;
  ASSERT_TRUE(tray.isOpen());
  ASSERT_TRUE(waitForWindow(kIconClass, true)) << "mapped, so viewable";
  EXPECT_TRUE(placedTrayIcon(kIconClass, 300ms).isEmpty());
  tray.layOut();
  EXPECT_EQ(placedTrayIcon(kIconClass), tray.placedRect());
}

TEST_F(DesktopSupportTest, TheClickWaitsUntilItReachesTheIcon) {
  FakeTray tray;
  ASSERT_TRUE(tray.isOpen());
  ASSERT_TRUE(waitForWindow(kIconClass, true));
  // The tray lays the icon out while the click waits for it.
  std::thread layOut([&] {
    std::this_thread::sleep_for(200ms);
    tray.layOut();
  });
  const auto pressed = clickTrayIcon(kIconClass);
  layOut.join();
  ASSERT_TRUE(pressed.has_value());
  EXPECT_EQ(tray.presses(), 1);
}

TEST_F(DesktopSupportTest, NoIconNoClick) {
  EXPECT_FALSE(clickTrayIcon(kIconClass, 1, 200ms).has_value());
  EXPECT_TRUE(placedTrayIcon(kIconClass, 200ms).isEmpty());
}

// A window is open as a user sees it once it has the focus and has been
// drawn; a window that has not painted yet is of one colour.
TEST_F(DesktopSupportTest, AWindowIsFocusedAndDrawnOnlyOnceItIs) {
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
  const Window window =
      XCreateWindow(x, DefaultRootWindow(x), 50, 50, 120, 80, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(x, window);
  XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  EXPECT_FALSE(waitForFocus(window, 300ms));
  EXPECT_FALSE(waitForDrawn(window, 300ms));

  XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
  const GC gc = XCreateGC(x, window, 0, nullptr);
  XSetForeground(x, gc, WhitePixel(x, DefaultScreen(x)));
  XFillRectangle(x, window, gc, 10, 10, 30, 20);
  XSync(x, False);
  EXPECT_TRUE(waitForFocus(window));
  EXPECT_TRUE(waitForDrawn(window));

  XFreeGC(x, gc);
  XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
  XDestroyWindow(x, window);
  XCloseDisplay(x);
}

// A program that quits on SIGTERM ends by itself; one that ignores it is
// killed once the limit has passed. Each script leaves a file once it is
// ready for the signal.
TEST(InstalledProgramQuit, EndsByItselfOrIsKilledAtTheLimit) {
  struct Case {
    const char* script;
    bool endsByItself;
  };
  for (const Case& c : {Case{": > ready; exec sleep 60", true},
                        Case{"trap '' TERM; : > ready; while :; do sleep 1; done", false}}) {
    SCOPED_TRACE(c.script);
    InstalledDesk shell(InstalledDesk::Alone{"/bin/sh"});
    shell.start({}, {"-c", QByteArray("cd \"$(dirname \"$0\")\"; ") + c.script}, false);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(shell.filePath("ready")); }));
    EXPECT_EQ(shell.quit(1s), c.endsByItself);
    EXPECT_FALSE(shell.isRunning());
  }
}

}  // namespace
}  // namespace quillet::test
