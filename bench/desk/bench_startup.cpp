// The start-up figure: the real program (quillet_desk with the real app
// module, over the 100,000-clip history) from its start to the first paint of
// the list with its newest rows, beside a bare Qt Widgets program that shows
// one window with 50 text rows (startup_reference), started the same way
// (<= 2 times the reference).
//
// Both are tray programs whose window opens on a click of their tray icon,
// and both are timed alike: the clock starts just before the program's
// process is forked; the driver clicks the icon as soon as it is docked in
// the tray (a viewable window of the program's class); the clock stops at the
// end of the first paint that shows the top of the list (rows listed, drawn
// from row 0), taken from the program's paint trace. For Quillet the run then
// waits for the list to hold every listed clip, so that a start that showed
// the top rows but never the whole list is not counted. Median of several
// starts, taking turns, after one start of each that warms the page cache;
// the history is written once.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "bench/desk/traced_program.h"
#include "bench/support/figure.h"
#include "bench/support/stored_history.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace quillet;
using bench::Paint;
using bench::TracedProgram;

constexpr int kStarts = 7;

// Windows come and go while the tree is walked: their errors are expected.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// A viewable window whose class name is `name`, or 0.
Window findViewable(Display* display, Window parent, const QByteArray& name) {
  Window root = 0, parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint)) {
      if (hint.res_name && name == hint.res_name) found = children[i];
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    if (found == 0) found = findViewable(display, children[i], name);
  }
  if (children) XFree(children);
  return found;
}

class Desktop {
 public:
  Desktop() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreErrors); }
  ~Desktop() {
    if (display_) XCloseDisplay(display_);
  }

  // Waits for the tray icon of the program (a viewable window of its class)
  // and clicks its centre; false when it does not come.
  bool clickTrayIcon(const QByteArray& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Window icon = 0;
    while ((icon = findViewable(display_, DefaultRootWindow(display_), name)) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, icon, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, icon, DefaultRootWindow(display_), attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
    return true;
  }

  // Waits until no window of the program is left on the desktop.
  void waitGone(const QByteArray& name) {
    for (int i = 0; i < 2000 && findViewable(display_, DefaultRootWindow(display_), name); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  bool isOpen() const { return display_ != nullptr; }

 private:
  Display* display_;
};

// One start of the program to the first paint of the list's top rows (ms),
// nullopt when it did not come; `listed`: the rows the whole list holds,
// which must show after it.
std::optional<double> timeStart(Desktop& desktop, TracedProgram& program, const QByteArray& name,
                                int listed) {
  const qint64 started = program.start();
  if (!desktop.clickTrayIcon(name)) {
    std::fprintf(stderr, "%s: no tray icon\n", name.constData());
    return std::nullopt;
  }
  const std::optional<Paint> top =
      program.waitForPaint([](const Paint& paint) { return paint.rows > 0 && paint.first == 0; });
  const bool whole =
      top &&
      (top->rows == listed ||
       program.waitForPaint([&](const Paint& paint) { return paint.rows == listed; }).has_value());
  program.stop();
  desktop.waitGone(name);
  if (!whole) {
    std::fprintf(stderr, "%s: the list of %d rows did not show\n", name.constData(), listed);
    return std::nullopt;
  }
  return double(top->ns - started) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "bench_startup needs a desktop (./quillet bench starts one)\n");
    return 1;
  }
  QCoreApplication application(argc, argv);
  Desktop desktop;
  if (!desktop.isOpen()) return 1;

  TracedProgram desk;
  const std::vector<bench::StoredText> texts = bench::makeTexts();
  QDir().mkpath(desk.databaseFolder());
  bench::storeClips(desk.databaseFolder(), texts);
  int listed = 0;
  for (const bench::StoredText& text : texts) listed += text.listed ? 1 : 0;
  TracedProgram reference(QStringLiteral(STARTUP_REFERENCE));
  const QByteArray referenceName =
      QFileInfo(QStringLiteral(STARTUP_REFERENCE)).fileName().toLocal8Bit();

  std::vector<double> deskTimes, referenceTimes;
  for (int round = 0; round <= kStarts; ++round) {
    const std::optional<double> ofReference = timeStart(desktop, reference, referenceName, 50);
    const std::optional<double> ofDesk = timeStart(desktop, desk, "quillet_desk", listed);
    if (!ofReference || !ofDesk) return 1;
    std::fprintf(stderr, "start %d: reference %.1f ms, quillet_desk %.1f ms\n", round, *ofReference,
                 *ofDesk);
    // The first round warms up.
    if (round == 0) continue;
    referenceTimes.push_back(*ofReference);
    deskTimes.push_back(*ofDesk);
  }
  return bench::reportRatio(
             QStringLiteral("start of the program to the first paint of the list with its "
                            "newest rows, 100,000-clip history, median of %1 starts")
                 .arg(kStarts),
             bench::median(deskTimes), bench::median(referenceTimes), QStringLiteral("ms"), 2)
             ? 0
             : 1;
}
