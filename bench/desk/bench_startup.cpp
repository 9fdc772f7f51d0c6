// The start-up figure: the real program (quillet_desk with the real app
// module, over the 100,000-clip history) from its start to the first paint of
// the list with its newest rows, beside a bare Qt Widgets program that shows
// one window with 50 text rows (startup_reference), started the same way
// (<= 2 times the reference).
//
// Both are tray programs whose window opens on a click of their tray icon,
// and both are timed alike: the clock starts just before the program's
// process is started; the driver clicks the icon as soon as the tray has
// docked and placed it where a click reaches it (tests/host/desktop_tools.h);
// the clock stops at the end of the first paint that shows the top of the
// list (rows listed, drawn from row 0), taken from the program's paint trace. For Quillet the run
// then waits for the list to hold every listed clip, so that a start that showed the top rows but
// never the whole list is not counted. Median of several starts, taking turns, after one start of
// each that warms the page cache; the history is written once.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/desk/traced_program.h"
#include "bench/support/figure.h"
#include "bench/support/stored_history.h"
#include "tests/host/desktop_tools.h"

namespace {

using namespace quillet;
using bench::Paint;
using bench::TracedProgram;

constexpr int kStarts = 7;

// One start of the program to the first paint of the list's top rows (ms),
// nullopt when it did not come; `listed`: the rows the whole list holds,
// which must show after it.
std::optional<double> timeStart(TracedProgram& program, const QString& name, int listed) {
  const qint64 started = program.start();
  if (!test::clickTrayIcon(name)) {
    std::fprintf(stderr, "%s: no tray icon\n", qPrintable(name));
    return std::nullopt;
  }
  const std::optional<Paint> top =
      program.waitForPaint([](const Paint& paint) { return paint.rows > 0 && paint.first == 0; });
  const bool whole =
      top &&
      (top->rows == listed ||
       program.waitForPaint([&](const Paint& paint) { return paint.rows == listed; }).has_value());
  program.stop();
  // The next start's icon must not be confused with this one.
  test::waitForWindow(name, false, std::chrono::seconds(2));
  if (!whole) {
    std::fprintf(stderr, "%s: the list of %d rows did not show\n", qPrintable(name), listed);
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

  TracedProgram desk;
  const std::vector<bench::StoredText> texts = bench::makeTexts();
  QDir().mkpath(desk.databaseFolder());
  bench::storeClips(desk.databaseFolder(), texts);
  int listed = 0;
  for (const bench::StoredText& text : texts) listed += text.listed ? 1 : 0;
  TracedProgram reference(QStringLiteral(STARTUP_REFERENCE));
  const QString referenceName = QFileInfo(QStringLiteral(STARTUP_REFERENCE)).fileName();

  std::vector<double> deskTimes, referenceTimes;
  for (int round = 0; round <= kStarts; ++round) {
    const std::optional<double> ofReference = timeStart(reference, referenceName, 50);
    const std::optional<double> ofDesk = timeStart(desk, QStringLiteral("quillet_desk"), listed);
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
