// A program of the desk benchmarks started as a user's program would be, with
// the clip list's paint trace switched on (QUILLET_TRACE_LIST_PAINT: a line
// "list-paint <CLOCK_MONOTONIC ns> rows=<listed> drawn=<first>-<last>" after
// each finished paint of the list), read back as the program writes it.
//
// The program is installed as the desktop tests install it
// (tests/host/linux/installed_desk.h): in a folder of its own, which is also
// its HOME and the root of its XDG folders; quillet_desk comes with the app
// module in data/libapp.so. Its standard error goes to a file that is read as
// it grows. The program goes with the driver, however the driver ends; a stop
// waits for its quit for a limited time only.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

#include "tests/host/linux/installed_desk.h"

namespace quillet::bench {

// CLOCK_MONOTONIC in ns: the clock of the paint trace.
qint64 monotonicNs();

struct Paint {
  qint64 ns = 0;
  int rows = 0;
  int first = 0;
  int last = 0;
};

class TracedProgram {
 public:
  // quillet_desk with the app module.
  TracedProgram();
  // Any other program, alone in its folder.
  explicit TracedProgram(const QString& program);
  ~TracedProgram();
  TracedProgram(const TracedProgram&) = delete;
  TracedProgram& operator=(const TracedProgram&) = delete;

  // Where quillet_desk keeps its database in this folder.
  QString databaseFolder() const;
  // Where quillet_desk keeps the WebP files of its image clips, a folder
  // named by the image id for each.
  QString imageCacheFolder() const;

  // Starts the program; the CLOCK_MONOTONIC time just before. A program that
  // still runs is ended first.
  qint64 start();
  // Asks the program to quit (SIGTERM) and waits for it to end. One that has
  // not ended after 30 s is killed, and that is reported on standard error.
  void stop();
  pid_t pid() const { return pid_t(program_.pid()); }

  // The paints traced since the last call.
  std::vector<Paint> newPaints();

  // Reads the paints until one satisfies `wanted`; nullopt when none does
  // within the time. Between the reads it pauses briefly, or calls
  // `between` (when given) instead, which should wait about as long.
  std::optional<Paint> waitForPaint(const std::function<bool(const Paint&)>& wanted,
                                    std::chrono::milliseconds within = std::chrono::seconds(20),
                                    const std::function<void()>& between = {});

  // The VmRSS of the program in bytes (0 when it cannot be read).
  double residentBytes() const;

  // The file the program's standard error goes to.
  QString errorLog() const { return program_.standardErrorPath(); }

 private:
  test::InstalledDesk program_;
  QString name_;
  QFile log_;
  QByteArray partial_;
};

}  // namespace quillet::bench
