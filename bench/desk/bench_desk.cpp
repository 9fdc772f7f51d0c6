// The real program (quillet_desk with the real app module) on the desktop
// that ./quillet bench starts, with the list's paint trace switched on
// (QUILLET_TRACE_LIST_PAINT: a CLOCK_MONOTONIC line per finished paint of the
// list). Each figure beside its reference:
//   - text intake: from the moment this driver takes the clipboard's
//     ownership with a new text to the end of the list's paint that lists it,
//     median, with an empty and with a full history (100,000 stored clips),
//     beside the fixed 60 ms wait of the program's text read (<= 70 ms). With
//     the full history the list shows its 1,000 pinned clips first, so the
//     new row is listed below them, out of view: the paint timed is the first
//     one of the list that holds it;
//   - the resident memory of the whole program (VmRSS, read from /proc) with
//     the pop-up shown and its list dragged once through from top to bottom,
//     beside the UTF-8 bytes of the listed texts (<= 90 MB).
#include <QCoreApplication>
#include <QDir>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "bench/desk/traced_program.h"
#include "bench/support/figure.h"
#include "bench/support/stored_history.h"
#include "tests/host/desktop_tools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace quillet;
using bench::monotonicNs;
using bench::Paint;
using bench::TracedProgram;

constexpr double kTextReadWaitMs = 60;
constexpr int kIntakeRounds = 15;

// Owns the clipboard with a text and serves it as UTF-8 to whoever asks.
// Two owner windows take turns, so that every offer is a new owner.
class TextOwner {
 public:
  TextOwner() : display_(XOpenDisplay(nullptr)) {
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"})
      texts_.push_back(XInternAtom(display_, name, False));
    for (Window& window : windows_)
      window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSync(display_, False);
  }
  ~TextOwner() { XCloseDisplay(display_); }

  // Offers the text; the CLOCK_MONOTONIC time just before taking ownership.
  qint64 offer(const QByteArray& text) {
    text_ = text;
    turn_ = 1 - turn_;
    const qint64 at = monotonicNs();
    XSetSelectionOwner(display_, clipboard_, windows_[turn_], CurrentTime);
    XFlush(display_);
    return at;
  }

  // Answers the requests that have come.
  void serve() {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != SelectionRequest) continue;
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = request.requestor;
      reply.selection = request.selection;
      reply.target = request.target;
      reply.time = request.time;
      reply.property = request.property == None ? request.target : request.property;
      if (request.target == targets_) {
        std::vector<Atom> offered{targets_};
        offered.insert(offered.end(), texts_.begin(), texts_.end());
        XChangeProperty(display_, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()),
                        int(offered.size()));
      } else if (std::find(texts_.begin(), texts_.end(), request.target) != texts_.end()) {
        XChangeProperty(display_, request.requestor, reply.property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text_.constData()),
                        int(text_.size()));
      } else {
        reply.property = None;
      }
      XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
      XFlush(display_);
    }
  }

 private:
  Display* display_;
  Atom clipboard_, targets_, utf8_;
  std::vector<Atom> texts_;
  Window windows_[2] = {};
  int turn_ = 0;
  QByteArray text_;
};

// Serves the clipboard (when given) while it reads the paints until one
// satisfies `wanted`.
std::optional<Paint> waitForPaint(TracedProgram& desk, TextOwner* owner,
                                  const std::function<bool(const Paint&)>& wanted,
                                  std::chrono::milliseconds within = std::chrono::seconds(20)) {
  return desk.waitForPaint(wanted, within, [owner] {
    if (owner) owner->serve();
  });
}

// Opens the pop-up with a click on the tray icon; its rectangle (empty when
// it does not open).
QRect openPopup() {
  unsigned long icon = 0;
  for (int i = 0; i < 300 && (icon = test::findWindow("quillet_desk", true)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (icon == 0) return {};
  const QPoint centre = test::windowGeometry(icon).center();
  test::runTool("xdotool",
                {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
  unsigned long popup = 0;
  for (int i = 0; i < 200 && (popup = test::findWindow("QuilletTrayPopup", true)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return popup == 0 ? QRect() : test::windowGeometry(popup);
}

// Copies new texts in, one at a time, and gives the time from each offer to
// the paint that lists it (ms); empty when one never showed.
std::vector<double> intakeTimes(TracedProgram& desk, TextOwner& owner, int listed) {
  std::vector<double> times;
  for (int round = 0; round <= kIntakeRounds; ++round) {
    const QByteArray text =
        QStringLiteral("A text copied for the intake bench, number %1, at %2")
            .arg(round)
            .arg(monotonicNs())
            .toUtf8();
    desk.newPaints();
    const qint64 offered = owner.offer(text);
    const std::optional<Paint> shown =
        waitForPaint(desk, &owner, [&](const Paint& paint) { return paint.rows == listed + 1; });
    if (!shown) {
      std::fprintf(stderr, "copied text %d was not listed\n", round);
      return {};
    }
    ++listed;
    // The first round warms up.
    if (round > 0) times.push_back(double(shown->ns - offered) / 1e6);
    // Lets the paints that follow a new row pass before the next copy.
    waitForPaint(desk, &owner, [](const Paint&) { return false; }, std::chrono::milliseconds(300));
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "bench_desk needs a desktop (./quillet bench starts one)\n");
    return 1;
  }
  QCoreApplication application(argc, argv);
  bool ok = true;
  for (const bool full : {false, true}) {
    std::vector<bench::StoredText> texts;
    TracedProgram desk;
    int listed = 0;
    if (full) {
      texts = bench::makeTexts();
      QDir().mkpath(desk.databaseFolder());
      bench::storeClips(desk.databaseFolder(), texts);
      for (const bench::StoredText& text : texts) listed += text.listed ? 1 : 0;
    }
    desk.start();
    // An empty list shows its illustration instead of the list: no paint to
    // wait for, only the time for the pop-up to settle.
    const QRect popup = openPopup();
    const bool shown =
        !popup.isEmpty() &&
        (listed == 0
             ? !waitForPaint(desk, nullptr, [](const Paint&) { return true; },
                             std::chrono::milliseconds(1000))
             : waitForPaint(desk, nullptr, [&](const Paint& paint) {
                 return paint.rows == listed;
               }).has_value());
    if (!shown) {
      std::fprintf(stderr, "the pop-up did not show the list of %d clips\n", listed);
      return 1;
    }
    TextOwner owner;
    const std::vector<double> times = intakeTimes(desk, owner, listed);
    if (times.empty()) return 1;
    listed += int(times.size()) + 1;
    ok &= bench::reportAbsoluteBeside(
        QStringLiteral("text intake, clipboard change to the paint listing it, %1 history, median")
            .arg(full ? QStringLiteral("100,000-clip") : QStringLiteral("empty")),
        bench::median(times), kTextReadWaitMs, QStringLiteral("ms"), 70);
    if (!full) continue;

    // Down the whole list with the scroll bar's handle, in small steps.
    const int x = popup.right() - 5;
    const int top = popup.top() + 100;
    const int bottom = popup.bottom() - 2;
    test::runTool("xdotool", {"mousemove", QString::number(x), QString::number(top), "mousedown", "1"});
    int lastDrawn = 0;
    for (int y = top; y <= bottom; y += 2) {
      test::runTool("xdotool", {"mousemove", QString::number(x), QString::number(y)});
      waitForPaint(desk, &owner, [&](const Paint& paint) {
        lastDrawn = std::max(lastDrawn, paint.last);
        return false;
      }, std::chrono::milliseconds(5));
    }
    test::runTool("xdotool", {"mouseup", "1"});
    waitForPaint(desk, &owner, [&](const Paint& paint) {
      lastDrawn = std::max(lastDrawn, paint.last);
      return false;
    }, std::chrono::milliseconds(500));
    if (lastDrawn != listed - 1) {
      std::fprintf(stderr, "the list was not scrolled through (last row drawn %d of %d)\n",
                   lastDrawn, listed);
      return 1;
    }
    ok &= bench::reportAbsoluteBeside(
        QStringLiteral("resident memory of the program, pop-up shown, list scrolled through"),
        desk.residentBytes() / 1e6, bench::listedTextBytes(texts) / 1e6, QStringLiteral("MB"), 90);
  }
  return ok ? 0 : 1;
}
