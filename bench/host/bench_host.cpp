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

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A child program whose output lines are collected with their arrival times.
class Child {
 public:
  Child(const QString& program, const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
      while (process_.canReadLine())
        lines_.push_back({process_.readLine().trimmed(), Clock::now()});
    });
    process_.start(program, {});
  }
  ~Child() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  void write(const QByteArray& command) { process_.write(command + '\n'); }

  // Waits for the next line starting with prefix; false after 60 s.
  bool next(const QByteArray& prefix, QByteArray* line = nullptr, Clock::time_point* at = nullptr) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
      while (read_ < lines_.size()) {
        const auto& [text, time] = lines_[read_++];
        if (!text.startsWith(prefix)) continue;
        if (line) *line = text;
        if (at) *at = time;
        return true;
      }
      if (waited.elapsed() > 60000 || process_.state() == QProcess::NotRunning) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
  }

 private:
  QProcess process_;
  std::vector<std::pair<QByteArray, Clock::time_point>> lines_;
  std::size_t read_ = 0;
};

bool measureClipboardChange(const QString& desk, const QProcessEnvironment& environment) {
  Child listener(QStringLiteral(BARE_XFIXES_LISTENER), environment);
  Child host(desk, environment);
  host.write("watch");
  if (!listener.next("ready") || !host.next("ready")) {
    std::fprintf(stderr, "the listeners did not start\n");
    return false;
  }
  Display* display = XOpenDisplay(nullptr);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  Window owners[2];
  for (Window& owner : owners)
    owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);

  std::vector<double> hostTimes, listenerTimes;
  constexpr int kWarmUp = 5, kRounds = 60;
  bool ok = true;
  for (int round = 0; round < kWarmUp + kRounds && ok; ++round) {
    // Alternating owners: every change is a new owner, never a repeat.
    const Clock::time_point start = Clock::now();
    XSetSelectionOwner(display, clipboard, owners[round % 2], CurrentTime);
    XFlush(display);
    Clock::time_point hostSaw, listenerSaw;
    ok = host.next("changed", nullptr, &hostSaw) && listener.next("changed", nullptr, &listenerSaw);
    if (round < kWarmUp) continue;
    hostTimes.push_back(std::chrono::duration<double, std::milli>(hostSaw - start).count());
    listenerTimes.push_back(std::chrono::duration<double, std::milli>(listenerSaw - start).count());
  }
  XCloseDisplay(display);
  if (!ok) {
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

bool measureReadImage(const QString& desk, const QProcessEnvironment& environment,
                      const QString& folder) {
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

  constexpr int kRounds = 7;
  std::vector<double> qtTimes;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    const QByteArray data = clipboard->mimeData()->data("image/png");
    const double ms = millisecondsSince(start);
    if (data.size() != png.size()) {
      std::fprintf(stderr, "QClipboard read %lld bytes\n", static_cast<long long>(data.size()));
      return false;
    }
    if (round > 0) qtTimes.push_back(ms);
  }

  Child host(desk, environment);
  std::vector<double> hostTimes;
  host.write("read " + QByteArray::number(kRounds));
  for (int round = 0; round < kRounds; ++round) {
    QByteArray line;
    if (!host.next("read ", &line)) return false;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.value(2).toLongLong() != png.size()) {
      std::fprintf(stderr, "readImage gave %s bytes\n", parts.value(2).constData());
      return false;
    }
    if (round > 0) hostTimes.push_back(parts.value(1).toDouble());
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
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", folder.path());
  environment.insert("XDG_DATA_HOME", folder.filePath("share"));

  bool ok = measureClipboardChange(desk, environment);
  ok = measureReadImage(desk, environment, folder.path()) && ok;
  return ok ? 0 : 1;
}
