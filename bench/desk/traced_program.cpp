#include "bench/desk/traced_program.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet::bench {

qint64 monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

TracedProgram::TracedProgram() : TracedProgram(QStringLiteral(QUILLET_DESK)) {
  QDir().mkpath(dir_.filePath("data"));
  QFile::copy(QStringLiteral(QUILLET_APP_MODULE), dir_.filePath("data/libapp.so"));
}

TracedProgram::TracedProgram(const QString& program)
    : program_(dir_.filePath(QFileInfo(program).fileName())) {
  QFile::copy(program, program_);
  QFile(program_).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TracedProgram::~TracedProgram() {
  stop();
}

QString TracedProgram::databaseFolder() const {
  return dir_.filePath("share/com.vessant.orrel/quillet_desk/Database");
}

QString TracedProgram::imageCacheFolder() const {
  return dir_.filePath("share/com.vessant.orrel/quillet_desk/clipboard-images");
}

qint64 TracedProgram::start() {
  stop();
  const QByteArray program = program_.toLocal8Bit();
  const QByteArray errors = errorLog().toLocal8Bit();
  // Everything the child needs is made before the fork: the driver has
  // threads, and the child may only make async-signal-safe calls.
  const QByteArray home = dir_.path().toLocal8Bit();
  QList<QByteArray> environment{"HOME=" + home,
                                "XDG_DATA_HOME=" + home + "/share",
                                "XDG_CONFIG_HOME=" + home + "/config",
                                "XDG_CACHE_HOME=" + home + "/cache",
                                "QT_QPA_PLATFORM=xcb",
                                "QUILLET_TRACE_LIST_PAINT=1"};
  for (char** entry = environ; *entry; ++entry) {
    const QByteArray variable(*entry);
    const QByteArray name = variable.left(variable.indexOf('=') + 1);
    if (name != "QUILLET_SETTINGS=" &&
        std::none_of(environment.begin(), environment.end(),
                     [&](const QByteArray& set) { return set.startsWith(name); }))
      environment.append(variable);
  }
  std::vector<char*> envp;
  for (QByteArray& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const int file = open(errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  log_.close();
  partial_.clear();
  const qint64 started = monotonicNs();
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(file, STDERR_FILENO);
    execle(program.constData(), program.constData(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  close(file);
  log_.setFileName(QString::fromLocal8Bit(errors));
  return started;
}

void TracedProgram::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::vector<Paint> TracedProgram::newPaints() {
  std::vector<Paint> paints;
  if (!log_.isOpen() && !log_.open(QIODevice::ReadOnly)) return paints;
  partial_ += log_.readAll();
  qsizetype end;
  while ((end = partial_.indexOf('\n')) >= 0) {
    const QByteArray line = partial_.left(end);
    partial_.remove(0, end + 1);
    Paint paint;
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
  QFile status(QStringLiteral("/proc/%1/status").arg(pid_));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
  return 0;
}

}  // namespace quillet::bench
