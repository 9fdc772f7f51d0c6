// Host benchmarks, each beside its reference measured in the same run:
//  - a clipboard change reaching the app's change callback in quillet_desk,
//    beside a bare XFixes listener seeing the same change (median, <= 2x);
//  - "readImage" of a 20 MB PNG, beside reading the same selection with
//    QClipboard in this process (median, <= 1.5x).
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/support/child_process.h"
#include "bench/support/figure.h"
#include "bench/support/large_png.h"
#include "tests/host/linux/installed_desk.h"

#include <poll.h>

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using Child = quillet::bench::ChildProcess;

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

bool measureReadImage(const QString& desk, const QString& folder) {
  const QByteArray png = quillet::bench::largePng();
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

  // Installed as the desktop tests install it; the driver starts it itself,
  // talking to the benchmark app module through its standard input and
  // output.
  quillet::test::InstalledDesk installed(QStringLiteral(BENCH_APP_MODULE));
  const QString desk = installed.filePath("quillet_desk");
  // The children inherit these: the program keeps its data in the folder.
  qputenv("HOME", installed.filePath("").toLocal8Bit());
  qputenv("XDG_DATA_HOME", installed.filePath("share").toLocal8Bit());

  bool ok = measureClipboardChange(desk);
  ok = measureReadImage(desk, installed.filePath("")) && ok;
  return ok ? 0 : 1;
}
