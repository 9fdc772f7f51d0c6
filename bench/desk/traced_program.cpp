/*
 * Starts a benchmark program with its list-paint trace switched on and turns the lines it writes
 * to standard error into Paint records. start ends any running instance, closes the log and drops
 * leftover text before launching. newPaints reads only what the log gained since the last call and
 * keeps an unfinished line for the next one. waitForPaint polls newPaints until a paint matches or
 * time runs out. residentBytes reads VmRSS from /proc.
 */
#include "bench/desk/traced_program.h"

#include <QFileInfo>

#include <cstdio>
#include <ctime>
#include <thread>

namespace quillet::bench {

// Same clock and scale as the trace lines, so a time returned by start can be subtracted from
// Paint::ns directly.
qint64 monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

TracedProgram::TracedProgram()
    : program_(QStringLiteral(QUILLET_APP_MODULE)), name_(QStringLiteral("quillet_desk")) {}

TracedProgram::TracedProgram(const QString& program)
    : program_(test::InstalledDesk::Alone{program}), name_(QFileInfo(program).fileName()) {}

TracedProgram::~TracedProgram() {
  stop();
}

QString TracedProgram::databaseFolder() const {
  return program_.dataFolder() + "/Database";
}

QString TracedProgram::imageCacheFolder() const {
  return program_.dataFolder() + "/clipboard-images";
}

qint64 TracedProgram::start() {
  stop();
  log_.close();
  partial_.clear();
  // Taken before the launch, so the measured span includes the process start itself.
  const qint64 started = monotonicNs();
  program_.start({"QUILLET_TRACE_LIST_PAINT=1"}, {}, true);
  log_.setFileName(program_.standardErrorPath());
  return started;
}

void TracedProgram::stop() {
  // The program takes in the clipboard changes that reached it before it
  // quits; one that hangs there must not hang the run.
  constexpr std::chrono::seconds kQuitLimit(30);
  if (!program_.quit(kQuitLimit))
    std::fprintf(stderr, "%s did not quit within %lld s of SIGTERM: killed\n", qPrintable(name_),
                 static_cast<long long>(kQuitLimit.count()));
}

std::vector<Paint> TracedProgram::newPaints() {
  std::vector<Paint> paints;
  // Opened on the first call after start and then kept open, so each readAll continues where the
  // last one stopped.
  if (!log_.isOpen() && !log_.open(QIODevice::ReadOnly)) return paints;
  partial_ += log_.readAll();
  qsizetype end;
  // Text after the last newline stays in partial_: after reading "list-paint 5 rows=3 dr" nothing
  // is returned until the rest of that line arrives.
  while ((end = partial_.indexOf('\n')) >= 0) {
    const QByteArray line = partial_.left(end);
    partial_.remove(0, end + 1);
    Paint paint;
    // Other standard-error output does not match all four fields and is dropped.
    if (std::sscanf(line.constData(), "list-paint %lld rows=%d drawn=%d-%d", &paint.ns, &paint.rows,
                    &paint.first, &paint.last) == 4)
      paints.push_back(paint);
  }
  return paints;
}

std::optional<Paint> TracedProgram::waitForPaint(const std::function<bool(const Paint&)>& wanted,
                                                 std::chrono::milliseconds within,
                                                 const std::function<void()>& between) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    // Paints read here but not wanted are consumed; a later call never sees them.
    for (const Paint& paint : newPaints())
      if (wanted(paint)) return paint;
    if (between)
      between();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return std::nullopt;
}

double TracedProgram::residentBytes() const {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
  return 0;
}

}  // namespace quillet::bench
