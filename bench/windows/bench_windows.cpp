// Windows host benchmarks under Wine, each beside its reference measured in
// the same Wine session:
//  - a clipboard change reaching the app's change callback in
//    quillet_desk.exe, beside a bare program with AddClipboardFormatListener
//    seeing the same change (median, <= 2x);
//  - "readImage" of a 20 MB PNG, beside a bare program reading the same
//    "PNG" format with GetClipboardData (median, <= 1.2x).
// Another Windows program changes the clipboard. Every program stamps its
// times on the clock all processes of the session share
// (QueryPerformanceCounter), so the pipes to this driver add nothing.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/support/child_process.h"
#include "bench/support/figure.h"
#include "bench/support/large_png.h"

namespace {

using quillet::bench::ChildProcess;

QString windowsProgram(const char* name) {
  return QStringLiteral(WINDOWS_BIN_DIR "/") + name + ".exe";
}

QString windowsPath(const QString& unixPath) {
  return QStringLiteral("Z:") + QString(unixPath).replace('/', '\\');
}

// A program of the session started with `wine`.
struct WineProgram : ChildProcess {
  explicit WineProgram(const QString& path) : ChildProcess("wine", {path}) {}
};

// The next "changed <microseconds> <sequence>" line of an observer that
// belongs to the change with that sequence number or a later one: earlier
// ones repeat a change already counted (Wine sometimes notifies twice).
bool changeSeen(ChildProcess& observer, unsigned long sequence, double* at) {
  QByteArray line;
  while (observer.next("changed ", &line)) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.value(2).toULong() >= sequence) {
      *at = parts.value(1).toDouble();
      return true;
    }
  }
  return false;
}

bool measureClipboardChange(ChildProcess& owner, ChildProcess& host) {
  WineProgram listener(windowsProgram("bare_clipboard_listener"));
  host.write("watch");
  if (!listener.next("ready") || !host.next("ready")) {
    std::fprintf(stderr, "the clipboard listeners did not start\n");
    return false;
  }
  constexpr int kWarmUp = 5;
  constexpr int kRounds = 100;
  std::vector<double> hostTimes, listenerTimes;
  for (int round = 0; round < kWarmUp + kRounds; ++round) {
    QByteArray set;
    owner.write("text");
    if (!owner.next("set ", &set)) {
      std::fprintf(stderr, "the clipboard could not be changed\n");
      return false;
    }
    const QList<QByteArray> parts = set.split(' ');
    const double start = parts.value(1).toDouble();
    const unsigned long sequence = parts.value(2).toULong();
    double hostSaw = 0, listenerSaw = 0;
    if (!changeSeen(host, sequence, &hostSaw) || !changeSeen(listener, sequence, &listenerSaw)) {
      std::fprintf(stderr, "a clipboard change was not reported\n");
      return false;
    }
    if (round < kWarmUp) continue;
    hostTimes.push_back((hostSaw - start) / 1000);
    listenerTimes.push_back((listenerSaw - start) / 1000);
  }
  return quillet::bench::reportRatio(
      QStringLiteral("Wine: clipboard change to the app's change callback (median)"),
      quillet::bench::median(hostTimes), quillet::bench::median(listenerTimes),
      QStringLiteral("ms"), 2.0);
}

// The time of one read as the reader reports it ("read <ms> <bytes>"), or a
// negative one when it did not give the whole image.
double readTime(ChildProcess& reader, qsizetype size) {
  QByteArray line;
  reader.write("read 1");
  if (!reader.next("read ", &line)) return -1;
  const QList<QByteArray> parts = line.split(' ');
  if (parts.value(2).toLongLong() != size) {
    std::fprintf(stderr, "a read gave %s bytes\n", parts.value(2).constData());
    return -1;
  }
  return parts.value(1).toDouble();
}

bool measureReadImage(ChildProcess& owner, ChildProcess& host, const QString& folder) {
  const QByteArray png = quillet::bench::largePng();
  const QString file = QDir(folder).filePath("large.png");
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size()) return false;
  out.close();
  owner.write("png " + windowsPath(file).toLocal8Bit());
  if (!owner.next("ok ")) {
    std::fprintf(stderr, "the image was not put on the clipboard\n");
    return false;
  }
  // The two take turns, so that both meet the same load of the machine; the
  // first read of each is left out.
  constexpr int kRounds = 9;
  WineProgram reader(windowsProgram("bare_png_reader"));
  if (!reader.next("ready")) return false;
  std::vector<double> readerTimes, hostTimes;
  for (int round = 0; round < kRounds; ++round) {
    const double readerTime = readTime(reader, png.size());
    const double hostTime = readTime(host, png.size());
    if (readerTime < 0 || hostTime < 0) return false;
    if (round == 0) continue;
    readerTimes.push_back(readerTime);
    hostTimes.push_back(hostTime);
  }
  return quillet::bench::reportRatio(
      QStringLiteral("Wine: readImage of a 20 MB PNG (median)"), quillet::bench::median(hostTimes),
      quillet::bench::median(readerTimes), QStringLiteral("ms"), 1.2);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "bench_windows needs a desktop (./quillet bench starts one)\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
  QTemporaryDir folder;
  // A session of its own: a fresh prefix whose server lasts between the
  // programs, ended at the close.
  const QString prefix = folder.filePath("prefix");
  qputenv("WINEPREFIX", prefix.toLocal8Bit());
  qputenv("WINEDEBUG", "-all");
  qputenv("WINEDLLOVERRIDES", "mscoree,mshtml=");
  if (QProcess::execute(QStringLiteral(WINE_PREFIX_SCRIPT), {"setup", prefix}) != 0) {
    std::fprintf(stderr, "the Wine prefix could not be made\n");
    return 1;
  }
  // The host as installed: the program with the benchmark app module.
  QDir().mkpath(folder.filePath("desk/data"));
  QFile::copy(windowsProgram("quillet_desk"), folder.filePath("desk/quillet_desk.exe"));
  QFile::copy(QStringLiteral(WINDOWS_BIN_DIR "/bench_windows_app.dll"),
              folder.filePath("desk/data/app.so"));

  bool ok = false;
  {
    WineProgram owner(windowsProgram("clipboard_owner"));
    WineProgram host(folder.filePath("desk/quillet_desk.exe"));
    if (owner.next("ready")) {
      ok = measureClipboardChange(owner, host);
      ok = measureReadImage(owner, host, folder.path()) && ok;
    }
  }
  QProcess::execute(QStringLiteral(WINE_PREFIX_SCRIPT), {"cleanup", prefix});
  return ok ? 0 : 1;
}
