// Small tools of the desktop tests and the desk benchmarks: running a program,
// finding windows on the test desktop (Xvfb with a tray), where they are, and
// clicking a program's tray icon. Each of them speaks to the display that
// $DISPLAY names at the time, through an X connection of its own.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace quillet::test {

// Runs a program to its end and gives its standard output (empty on failure).
QByteArray runTool(const QString& program, const QStringList& arguments,
                   const QByteArray& input = {});

// The windows of that class name (res_name of WM_CLASS), visible ones only if
// asked, in the order of xdotool's search: the children of a window before
// their own children. findWindow gives the first, or 0.
unsigned long findWindow(const QString& className, bool onlyVisible);
QList<unsigned long> visibleWindows(const QString& className);
// A window's rectangle on the screen (empty when it is gone).
QRect windowGeometry(unsigned long window);
// Whether the window is viewable: mapped, and its ancestors too.
bool isViewable(unsigned long window);
// Waits until the window is viewable or, with `viewable` false, until it is
// not, looking over one connection about every quarter of a millisecond and
// calling `between` after each look that did not find it so. The time of the
// look that found it so; none when the time passes first. For timing a window
// while the test serves something else (a clipboard owner) meanwhile.
std::optional<std::chrono::steady_clock::time_point> waitForViewable(
    unsigned long window, bool viewable, const std::function<void()>& between,
    std::chrono::milliseconds within = std::chrono::seconds(30));
// Waits until a window of that class is visible or, with `shown` false, until
// none is; false when the time passes first.
bool waitForWindow(const QString& className, bool shown,
                   std::chrono::milliseconds within = std::chrono::seconds(30));
// Waits until the window has been drawn: its picture is no longer of one
// colour, as a window is that has not painted yet. False when the time
// passes first.
bool waitForDrawn(unsigned long window,
                  std::chrono::milliseconds within = std::chrono::seconds(30));
// Waits until the window, or one inside it, has the keyboard focus; false
// when the time passes first.
bool waitForFocus(unsigned long window,
                  std::chrono::milliseconds within = std::chrono::seconds(30));
// Whether the test desktop is there (DISPLAY set and answering).
bool haveTestDesktop();

// The tray icon of the program of that class once the tray has placed it: a
// visible window of that class, docked inside another, that lies wholly
// inside each window around it.
// A tray maps a new icon before it lays it out, inside a holder that shows
// nothing of it yet, where a click would miss it. Empty when no icon is
// placed within the time.
QRect placedTrayIcon(const QString& className,
                     std::chrono::milliseconds within = std::chrono::seconds(30));

// Clicks that button (1 left, 3 right) on the tray icon of the program of
// that class as soon as a click reaches it: once the icon is placed, the
// pointer is moved to its centre and the button pressed and released only if
// the window under the pointer is the icon, with the server grabbed from the
// check to the release, so that the tray cannot move the icon in between.
// The time just before the press; none when no icon took a click within the
// time.
std::optional<std::chrono::steady_clock::time_point> clickTrayIcon(
    const QString& className, int button = 1,
    std::chrono::milliseconds within = std::chrono::seconds(30));

}  // namespace quillet::test
