// A child program of a benchmark driver whose output lines are read as they
// come, with the time each arrived. Plain pipes and poll(): the driver adds
// as little as possible between a child's write and the time taken. The
// child goes with the driver, however the driver ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace quillet::bench {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ChildProcess(const QString& program, const QStringList& arguments = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes one command line to the child's standard input.
  void write(const QByteArray& command);

  // Waits for the next line starting with prefix; false after 60 s or at the
  // end of the output. Lines before it that do not match are dropped.
  bool next(const QByteArray& prefix, QByteArray* line = nullptr, Clock::time_point* at = nullptr);

  // The next complete line starting with prefix that has arrived, if any.
  bool take(const QByteArray& prefix, QByteArray* line, Clock::time_point* at);

  // Waits up to timeoutMs for output and reads what is there; every line
  // completed by it is stamped with the time it was read. False at the end
  // of the output.
  bool readAvailable(int timeoutMs);

  // The descriptor of the child's standard output, for poll().
  int output() const { return out_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  QByteArray partial_;
  std::vector<std::pair<QByteArray, Clock::time_point>> lines_;
};

}  // namespace quillet::bench
