/*
 * Runs a program as a child with its standard input and output on pipes, and turns its output into
 * lines stamped with the time they were read. readAvailable() does one poll and at most one read,
 * queueing complete lines in lines_ and keeping an unfinished tail in partial_; take() pulls the
 * first queued line with a prefix, and next() alternates the two until its deadline. If a pipe
 * cannot be made, the pid and both descriptors stay -1.
 */
#include "bench/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet::bench {

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments) {
  int output[2], input[2];
  if (pipe(output) != 0) return;
  if (pipe(input) != 0) {
    close(output[0]);
    close(output[1]);
    return;
  }
  std::vector<QByteArray> words{program.toLocal8Bit()};
  for (const QString& argument : arguments) words.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The kernel sends SIGKILL to the child when its parent dies, so the child cannot outlive the
    // driver.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(input[0]);
  // The parent drops its copy of the output's write end; otherwise read() would never return 0
  // after the child exits.
  close(output[1]);
  in_ = input[1];
  out_ = output[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

void ChildProcess::write(const QByteArray& command) {
  const QByteArray line = command + '\n';
  if (::write(in_, line.constData(), std::size_t(line.size())) != line.size()) return;
}

bool ChildProcess::next(const QByteArray& prefix, QByteArray* line, Clock::time_point* at) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (!take(prefix, line, at)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !readAvailable(int(left.count()))) return false;
  }
  return true;
}

bool ChildProcess::take(const QByteArray& prefix, QByteArray* line, Clock::time_point* at) {
  while (!lines_.empty()) {
    const auto [text, time] = lines_.front();
    lines_.erase(lines_.begin());
    if (!text.startsWith(prefix)) continue;
    if (line) *line = text;
    if (at) *at = time;
    return true;
  }
  return false;
}

bool ChildProcess::readAvailable(int timeoutMs) {
  pollfd descriptor{out_, POLLIN, 0};
  if (out_ < 0 || poll(&descriptor, 1, timeoutMs) < 0) return false;
  // Timing out with nothing to read still gives true; only a poll error, a read error or end of
  // output gives false.
  if (descriptor.revents == 0) return true;
  // The time is taken before the read, so every line completed by this chunk shares it.
  const Clock::time_point now = Clock::now();
  char chunk[4096];
  const ssize_t size = read(out_, chunk, sizeof chunk);
  if (size <= 0) return false;
  partial_.append(chunk, size);
  qsizetype end;
  while ((end = partial_.indexOf('\n')) >= 0) {
    lines_.push_back({partial_.left(end).trimmed(), now});
    partial_.remove(0, end + 1);
  }
  return true;
}

}  // namespace quillet::bench
