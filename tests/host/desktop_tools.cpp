/*
 * Lets tests look at and act on the X11 desktop directly. They can find windows by class name,
 * read a window's geometry, wait for it to be mapped, drawn or focused, and find and click a tray
 * icon with XTest. Each public function opens its own short-lived Connection to whatever $DISPLAY
 * names at that moment. Connections opened here register in ownDisplays, and one process-wide
 * error handler silences errors on those while passing others to the previous handler. Waits poll
 * with waitFor until a deadline, sleeping kPause between looks.
 */
#include "tests/host/desktop_tools.h"

#include <QProcess>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Last: X11's macros clash with names of Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace quillet::test {

namespace {

using Clock = std::chrono::steady_clock;

// Between two looks at the desktop while waiting for it.
constexpr std::chrono::milliseconds kPause(1);

// ownDisplays is shared by every thread that opens a Connection and by the error handler, so the
// lock guards each access.
std::mutex ownDisplaysLock;
std::set<Display*> ownDisplays;
// The handler that was installed before ignoreOwnErrors; null when there was none.
XErrorHandler otherHandler = nullptr;

// Windows come and go while they are looked at: the errors of the
// connections opened here are expected, those of others go to their handler.
int ignoreOwnErrors(Display* display, XErrorEvent* error) {
  {
    const std::lock_guard<std::mutex> lock(ownDisplaysLock);
    // Returning 0 discards the error. This also happens for other connections when there is no
    // previous handler to pass them to.
    if (ownDisplays.count(display) || otherHandler == nullptr) return 0;
  }
  return otherHandler(display, error);
}

// A connection to the desktop that $DISPLAY names now, for one look or one
// wait: a test may move to a display of its own and back, and a display
// that has gone must not be spoken to again.
class Connection {
 public:
  // XOpenDisplay(nullptr) uses $DISPLAY as it is now, so each Connection follows a test that
  // switched displays.
  Connection() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    // The static initializer installs the handler once per process, on the first connection that
    // opens, and keeps the earlier handler for other connections.
    static const bool handlerSet = [] {
      otherHandler = XSetErrorHandler(ignoreOwnErrors);
      return true;
    }();
    (void)handlerSet;
    const std::lock_guard<std::mutex> lock(ownDisplaysLock);
    ownDisplays.insert(display_);
  }
  ~Connection() {
    if (display_ == nullptr) return;
    // The display leaves ownDisplays only after XCloseDisplay, so errors raised while closing are
    // still ignored.
    XCloseDisplay(display_);
    const std::lock_guard<std::mutex> lock(ownDisplaysLock);
    ownDisplays.erase(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* get() const { return display_; }

 private:
  Display* display_;
};

bool hasClassName(Display* x, Window window, const QByteArray& name) {
  XClassHint hint{};
  if (!XGetClassHint(x, window, &hint)) return false;
  // Compares the instance name (res_name), not res_class. Both strings are freed, whichever
  // matched.
  const bool same = hint.res_name && name == hint.res_name;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return same;
}

// Depth-first walk from parent. All direct children are tested before descending, and with
// onlyVisible a subtree under an unmapped child is skipped.
void collect(Display* x, Window parent, const QByteArray& name, bool onlyVisible,
             QList<unsigned long>& found) {
  Window root = 0, parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, parent, &root, &parentOut, &children, &count)) return;
  std::vector<bool> viewable(count);
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    viewable[i] =
        XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable;
    if ((viewable[i] || !onlyVisible) && hasClassName(x, children[i], name)) found << children[i];
  }
  // Nothing inside a window that is not viewable is.
  for (unsigned int i = 0; i < count; ++i)
    if (viewable[i] || !onlyVisible) collect(x, children[i], name, onlyVisible, found);
  if (children) XFree(children);
}

QList<unsigned long> windowsOf(Display* x, const QString& className, bool onlyVisible) {
  QList<unsigned long> found;
  if (x) collect(x, DefaultRootWindow(x), className.toLocal8Bit(), onlyVisible, found);
  return found;
}

QRect geometryOf(Display* x, Window window) {
  XWindowAttributes attributes{};
  if (x == nullptr || window == 0 || !XGetWindowAttributes(x, window, &attributes)) return {};
  int left = 0, top = 0;
  Window child = 0;
  // Translates the window's origin to root coordinates, so the rectangle is in screen pixels.
  XTranslateCoordinates(x, window, attributes.root, 0, 0, &left, &top, &child);
  return QRect(left, top, attributes.width, attributes.height);
}

// Whether the window is docked (inside another window, not a window of its
// own on the screen) and lies wholly inside its parent, and that one inside
// its own, up to the root.
bool dockedWhole(Display* x, Window window) {
  // The first pass has docked false. A window whose parent is already the root is a top-level
  // window and yields false, while a window one level down yields true if every ancestor below the
  // root contains it.
  for (bool docked = false;; docked = true) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, window, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root || parent == 0) return docked;
    XWindowAttributes inner{}, outer{};
    if (!XGetWindowAttributes(x, window, &inner) || !XGetWindowAttributes(x, parent, &outer))
      return false;
    // The window's position is relative to its parent's inside.
    if (inner.x < 0 || inner.y < 0 || inner.x + inner.width > outer.width ||
        inner.y + inner.height > outer.height)
      return false;
    window = parent;
  }
}

// The placed tray icon of that class, or 0.
Window placedIcon(Display* x, const QString& className) {
  for (const unsigned long window : windowsOf(x, className, true))
    if (dockedWhole(x, window)) return window;
  return 0;
}

// Whether the window under the pointer is `window` or inside it.
bool pointerIsOn(Display* x, Window window) {
  // Descends from the root through the child under the pointer until it reaches window or finds no
  // deeper child.
  Window current = DefaultRootWindow(x);
  for (;;) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x2 = 0, y2 = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(x, current, &root, &child, &rootX, &rootY, &x2, &y2, &mask)) return false;
    if (child == 0) return false;
    if (child == window) return true;
    current = child;
  }
}

template <typename Done>
bool waitFor(std::chrono::milliseconds within, Done done) {
  // done runs before the deadline check, so even a zero wait looks once.
  const Clock::time_point deadline = Clock::now() + within;
  for (;;) {
    if (done()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace

QByteArray runTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForStarted(10000)) return {};
  if (!input.isEmpty()) tool.write(input);
  tool.closeWriteChannel();
  tool.waitForFinished(30000);
  return tool.readAllStandardOutput();
}

unsigned long findWindow(const QString& className, bool onlyVisible) {
  const Connection x;
  // value(0) gives 0 when nothing matched or the display could not be opened.
  return windowsOf(x.get(), className, onlyVisible).value(0);
}

QList<unsigned long> visibleWindows(const QString& className) {
  const Connection x;
  return windowsOf(x.get(), className, true);
}

QRect windowGeometry(unsigned long window) {
  const Connection x;
  return geometryOf(x.get(), window);
}

bool isViewable(unsigned long window) {
  const Connection x;
  XWindowAttributes attributes{};
  return x.get() != nullptr && window != 0 && XGetWindowAttributes(x.get(), window, &attributes) &&
         attributes.map_state == IsViewable;
}

// Returns the moment the window reached the wanted state, or nothing at the deadline. between runs
// on every round that still waits, and rounds are 250 µs apart.
std::optional<Clock::time_point> waitForViewable(unsigned long window, bool viewable,
                                                 const std::function<void()>& between,
                                                 std::chrono::milliseconds within) {
  const Connection x;
  if (x.get() == nullptr || window == 0) return std::nullopt;
  const Clock::time_point deadline = Clock::now() + within;
  for (;;) {
    XWindowAttributes attributes{};
    const bool isViewable =
        XGetWindowAttributes(x.get(), window, &attributes) && attributes.map_state == IsViewable;
    const Clock::time_point now = Clock::now();
    if (isViewable == viewable) return now;
    if (now > deadline) return std::nullopt;
    if (between) between();
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
}

// With shown false, this waits until no viewable window of that class is left.
bool waitForWindow(const QString& className, bool shown, std::chrono::milliseconds within) {
  const Connection x;
  return x.get() != nullptr &&
         waitFor(within, [&] { return !windowsOf(x.get(), className, true).isEmpty() == shown; });
}

bool waitForDrawn(unsigned long window, std::chrono::milliseconds within) {
  const Connection connection;
  Display* x = connection.get();
  // A window counts as drawn once any pixel differs from its top-left one, so a uniformly filled
  // window never does. A failed XGetImage just retries on the next round.
  return x != nullptr && window != 0 && waitFor(within, [&] {
           const QRect rect = geometryOf(x, window);
           if (rect.isEmpty()) return false;
           XImage* image = XGetImage(x, window, 0, 0, unsigned(rect.width()),
                                     unsigned(rect.height()), AllPlanes, ZPixmap);
           if (image == nullptr) return false;
           const unsigned long first = XGetPixel(image, 0, 0);
           bool drawn = false;
           for (int y = 0; y < image->height && !drawn; ++y)
             for (int column = 0; column < image->width && !drawn; ++column)
               drawn = XGetPixel(image, column, y) != first;
           XDestroyImage(image);
           return drawn;
         });
}

bool waitForFocus(unsigned long window, std::chrono::milliseconds within) {
  const Connection connection;
  Display* x = connection.get();
  return x != nullptr && window != 0 && waitFor(within, [&] {
           Window focus = 0;
           int revertTo = 0;
           XGetInputFocus(x, &focus, &revertTo);
           // Climbs from the focused window through its parents until it meets window. Focus on
           // none, on PointerRoot, or reaching the root gives false.
           while (focus != 0 && focus != PointerRoot && focus != window) {
             Window root = 0, parent = 0;
             Window* children = nullptr;
             unsigned int count = 0;
             if (!XQueryTree(x, focus, &root, &parent, &children, &count)) return false;
             if (children) XFree(children);
             focus = parent == root ? 0 : parent;
           }
           return focus == window;
         });
}

bool haveTestDesktop() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") &&
         !runTool("xdotool", {"getdisplaygeometry"}).trimmed().isEmpty();
}

QRect placedTrayIcon(const QString& className, std::chrono::milliseconds within) {
  const Connection connection;
  Display* x = connection.get();
  Window icon = 0;
  // icon is set inside the predicate, so it holds the window found on the successful look.
  if (x == nullptr || !waitFor(within, [&] { return (icon = placedIcon(x, className)) != 0; }))
    return {};
  return geometryOf(x, icon);
}

std::optional<Clock::time_point> clickTrayIcon(const QString& className, int button,
                                               std::chrono::milliseconds within) {
  const Connection connection;
  Display* x = connection.get();
  if (x == nullptr) return std::nullopt;
  std::optional<Clock::time_point> pressed;
  // Each round finds the icon again, because a tray may still be moving it.
  waitFor(within, [&] {
    const Window icon = placedIcon(x, className);
    if (icon == 0) return false;
    const QPoint centre = geometryOf(x, icon).center();
    // The server grab keeps other clients from changing windows between moving the pointer,
    // checking what lies under it and clicking.
    XGrabServer(x);
    XTestFakeMotionEvent(x, -1, centre.x(), centre.y(), CurrentTime);
    XSync(x, False);
    // Clicks only when the pointer really landed on the icon. pressed records the time just before
    // the press and also ends the wait.
    if (pointerIsOn(x, icon)) {
      pressed = Clock::now();
      XTestFakeButtonEvent(x, unsigned(button), True, CurrentTime);
      XTestFakeButtonEvent(x, unsigned(button), False, CurrentTime);
    }
    XUngrabServer(x);
    XSync(x, False);
    return pressed.has_value();
  });
  return pressed;
}

}  // namespace quillet::test
