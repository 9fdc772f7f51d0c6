// Host benchmarks, each beside its reference measured in the same run:
//  - a clipboard change reaching the app's change callback in quillet_desk,
//    beside a bare XFixes listener seeing the same change (median, <= 2x);
//  - "readImage" of a 20 MB PNG, beside reading the same selection with
//    QClipboard in this process (median, <= 1.5x).
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/support/figure.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A child program whose output lines are read as they come, with the time
// each arrived. Plain pipes and poll(): the driver adds as little as possible
// between a child's write and the time taken.
class Child {
 public:
  explicit Child(const QString& program) {
    int output[2], input[2];
    if (pipe(output) != 0 || pipe(input) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child goes with the driver, however the driver ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
      const QByteArray path = program.toLocal8Bit();
      execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    in_ = input[1];
    out_ = output[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
  }
  void write(const QByteArray& command) {
    const QByteArray line = command + '\n';
    if (::write(in_, line.constData(), std::size_t(line.size())) != line.size()) return;
  }

  // Waits for the next line starting with prefix; false after 60 s.
  bool next(const QByteArray& prefix, QByteArray* line = nullptr, Clock::time_point* at = nullptr) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!take(prefix, line, at)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !readAvailable(int(left.count()))) return false;
    }
    return true;
  }

  // The next complete line starting with prefix that has arrived, if any.
  bool take(const QByteArray& prefix, QByteArray* line, Clock::time_point* at) {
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

  // Waits up to timeout ms for output and reads what is there; every line
  // completed by it is stamped with the time it was read. False at the end
  // of the output.
  bool readAvailable(int timeoutMs) {
    pollfd descriptor{out_, POLLIN, 0};
    if (out_ < 0 || poll(&descriptor, 1, timeoutMs) < 0) return false;
    if (descriptor.revents == 0) return true;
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

  int output() const { return out_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  QByteArray partial_;
  std::vector<std::pair<QByteArray, Clock::time_point>> lines_;
};

// Sets the clipboard owner `rounds` times; both observers see each change,
// and the time from the set to each one's report is taken. Alternating
// owners: every change is a new owner.
bool changeTimes(Child& first, Child& second, int rounds, std::vector<double>& firstTimes,
                 std::vector<double>& secondTimes) {
  Display* display = XOpenDisplay(nullptr);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  Window owners[2];
  for (Window& owner : owners)
    owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSync(display, False);
  constexpr int kWarmUp = 5;
  bool ok = true;
  for (int round = 0; round < kWarmUp + rounds && ok; ++round) {
    const Clock::time_point start = Clock::now();
    XSetSelectionOwner(display, clipboard, owners[round % 2], CurrentTime);
    XFlush(display);
    // Both outputs are watched at once, so that neither report waits while
    // the other is being read.
    Clock::time_point firstSaw, secondSaw;
    bool firstSeen = false, secondSeen = false;
    while (ok && !(firstSeen && secondSeen)) {
      pollfd descriptors[2] = {{first.output(), POLLIN, 0}, {second.output(), POLLIN, 0}};
      if (poll(descriptors, 2, 60000) <= 0) ok = false;
      if (ok && descriptors[0].revents) ok = first.readAvailable(0);
      if (ok && descriptors[1].revents) ok = second.readAvailable(0);
      if (!firstSeen) firstSeen = first.take("changed", nullptr, &firstSaw);
      if (!secondSeen) secondSeen = second.take("changed", nullptr, &secondSaw);
    }
    if (!ok || round < kWarmUp) continue;
    firstTimes.push_back(std::chrono::duration<double, std::milli>(firstSaw - start).count());
    secondTimes.push_back(std::chrono::duration<double, std::milli>(secondSaw - start).count());
  }
  XCloseDisplay(display);
  return ok;
}

bool measureClipboardChange(const QString& desk) {
  Child listener(QStringLiteral(BARE_XFIXES_LISTENER));
  Child host(desk);
  host.write("watch");
  std::vector<double> listenerTimes, hostTimes;
  if (!listener.next("ready") || !host.next("ready") ||
      !changeTimes(host, listener, 300, hostTimes, listenerTimes)) {
    std::fprintf(stderr, "a clipboard change was not reported\n");
    return false;
  }
  return quillet::bench::reportRatio(
      QStringLiteral("clipboard change to the app's change callback (median)"),
      quillet::bench::median(hostTimes), quillet::bench::median(listenerTimes),
      QStringLiteral("ms"), 2.0);
}

// A valid PNG of about 20 MB: a small image with a large chunk of random
// bytes before its IEND chunk.
QByteArray largePng() {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage(16, 16, QImage::Format_RGB32).save(&buffer, "PNG");
  const qsizetype chunkSize = 20 * 1000 * 1000;
  QByteArray chunk(4, '\0');
  qToBigEndian<quint32>(quint32(chunkSize), chunk.data());
  chunk += "zzZz";
  QByteArray data(chunkSize, Qt::Uninitialized);
  QRandomGenerator random(20);
  random.fillRange(reinterpret_cast<quint32*>(data.data()), chunkSize / 4);
  chunk += data + QByteArray(4, '\0');
  return png.left(png.size() - 12) + chunk + png.right(12);
}

bool measureReadImage(const QString& desk, const QString& folder) {
  const QByteArray png = largePng();
  const QString file = QDir(folder).filePath("large.png");
  QFile out(file);
  out.open(QIODevice::WriteOnly);
  out.write(png);
  out.close();
  QProcess owner;
  owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file});
  QClipboard* clipboard = QGuiApplication::clipboard();
  QElapsedTimer waited;
  waited.start();
  while (!clipboard->mimeData()->formats().contains("image/png") && waited.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  // The two reads take turns, so that both meet the same load of the machine
  // (other builds come and go while this runs).
  constexpr int kRounds = 11;
  Child host(desk);
  std::vector<double> qtTimes, hostTimes;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    const QByteArray data = clipboard->mimeData()->data("image/png");
    const double ms = millisecondsSince(start);
    if (data.size() != png.size()) {
      std::fprintf(stderr, "QClipboard read %lld bytes\n", static_cast<long long>(data.size()));
      return false;
    }
    host.write("read 1");
    QByteArray line;
    if (!host.next("read ", &line)) return false;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.value(2).toLongLong() != png.size()) {
      std::fprintf(stderr, "readImage gave %s bytes\n", parts.value(2).constData());
      return false;
    }
    // The first round of each warms up.
    if (round == 0) continue;
    qtTimes.push_back(ms);
    hostTimes.push_back(parts.value(1).toDouble());
  }
  owner.kill();
  owner.waitForFinished(5000);
  return quillet::bench::reportRatio(QStringLiteral("readImage of a 20 MB PNG (median)"),
                                     quillet::bench::median(hostTimes),
                                     quillet::bench::median(qtTimes), QStringLiteral("ms"), 1.5);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "bench_host needs a desktop (./quillet bench starts one)\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);

  QTemporaryDir folder;
  QDir().mkpath(folder.filePath("data"));
  const QString desk = folder.filePath("quillet_desk");
  QFile::copy(QStringLiteral(QUILLET_DESK), desk);
  QFile::copy(QStringLiteral(BENCH_APP_MODULE), folder.filePath("data/libapp.so"));
  QFile(desk).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The children inherit these: the program keeps its data in the folder.
  qputenv("HOME", folder.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", folder.filePath("share").toLocal8Bit());

  bool ok = measureClipboardChange(desk);
  ok = measureReadImage(desk, folder.path()) && ok;
  return ok ? 0 : 1;
}
