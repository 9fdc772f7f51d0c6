// The real program (quillet_desk with the real app module) while hostile
// programs own the clipboard. Each figure beside its reference, measured in
// the same run:
//   - the pop-up's open time, from a click on the tray icon to the pop-up
//     window being mapped, median of 21 opens while the owner is active (the
//     program takes its change in meanwhile), beside the median of the opens
//     on a quiet clipboard made before each owner and after the last
//     (<= 1.5). Each owner is served on a thread of its own, as its program
//     would serve it, and the pop-up is watched over one X connection, so
//     that neither waits for the other. The owners: a PNG decompression bomb
//     (a file of about a megabyte that declares 30,000 x 30,000 pixels), a
//     100 MB text, a 1 GB text (more than the store holds), an owner that
//     offers a text and an image and never answers, and one that dies in the
//     middle of an INCR transfer;
//   - the growth of the program's peak resident memory while it takes in the
//     100 MB text, beside the text's bytes (<= 3).
#include <QFile>
#include <QGuiApplication>
#include <QRect>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bench/desk/traced_program.h"
#include "bench/support/figure.h"
#include "tests/host/desktop_tools.h"
#include "tests/host/linux/clipboard_owner.h"
#include "tests/host/linux/installed_desk.h"

#include <zlib.h>

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

constexpr int kOpens = 21;

std::shared_ptr<const Bytes> shared(Bytes bytes) {
  return std::make_shared<const Bytes>(std::move(bytes));
}

void appendChunk(Bytes& png, const char* type, const Bytes& data) {
  const auto put32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(std::uint8_t(v >> shift));
  };
  put32(std::uint32_t(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32(std::uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// A grey PNG of side x side pixels, all zero, compressed as far as zlib goes.
Bytes decompressionBomb(std::uint32_t side) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header(13, 0);
  for (int i = 0; i < 4; ++i) header[i] = header[4 + i] = std::uint8_t(side >> (24 - 8 * i));
  header[8] = 8;  // bit depth; colour type 0 (grey)
  appendChunk(png, "IHDR", header);
  z_stream stream{};
  deflateInit(&stream, 9);
  const Bytes row(side + 1, 0);  // filter byte and pixels
  Bytes out(1 << 20), idat;
  for (std::uint32_t y = 0; y <= side; ++y) {
    stream.next_in = const_cast<Bytef*>(row.data());
    stream.avail_in = y < side ? uInt(row.size()) : 0;
    do {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      deflate(&stream, y < side ? Z_NO_FLUSH : Z_FINISH);
      idat.insert(idat.end(), out.data(), out.data() + (out.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  appendChunk(png, "IDAT", idat);
  appendChunk(png, "IEND", {});
  return png;
}

std::vector<test::ClipboardOwner::Target> textTargets(const std::shared_ptr<const Bytes>& text) {
  return {{"UTF8_STRING", text}, {"text/plain;charset=utf-8", text}};
}

// The pop-up of the program, opened and closed by clicks on its tray icon.
class Desktop {
 public:
  // Finds the pop-up by opening it once; false when it cannot.
  bool find() {
    if (test::openPopup().isEmpty()) return false;
    popup_ = test::findWindow("QuilletTrayPopup", true);
    return popup_ != 0 && test::clickTrayIcon("quillet_desk") &&
           test::waitForViewable(popup_, false, {});
  }

  // Opens the pop-up and gives the time from the click until it is mapped
  // (ms), then closes it again; -1 when it did not open within 30 s. The
  // pop-up is watched over one connection, so that each look costs a round
  // trip and no more.
  double openTime() {
    const std::optional<Clock::time_point> clicked = test::clickTrayIcon("quillet_desk");
    if (!clicked) return -1;
    const std::optional<Clock::time_point> opened = test::waitForViewable(popup_, true, {});
    if (!opened) return -1;
    test::clickTrayIcon("quillet_desk");
    test::waitForViewable(popup_, false, {});
    return std::chrono::duration<double, std::milli>(*opened - *clicked).count();
  }

 private:
  unsigned long popup_ = 0;
};

// The open times of kOpens opens, added to `times`; false when the pop-up
// did not open.
bool openTimes(Desktop& desktop, std::vector<double>& times) {
  for (int i = 0; i < kOpens; ++i) {
    const double ms = desktop.openTime();
    if (ms < 0) return false;
    times.push_back(ms);
  }
  return true;
}

// A clipboard owner served on a thread of its own, as a program's event loop
// serves it, from its offer until this object goes: the driver's watch of the
// pop-up never waits for the owner's work, and the owner never waits for the
// watch. `make` makes the owner and offers its targets, on that thread.
// Served false, the owner never answers anything; with dieAfter, its
// connection closes after that many turns, in the middle of its transfer.
class OwnerThread {
 public:
  using Make = std::function<std::unique_ptr<test::ClipboardOwner>()>;

  explicit OwnerThread(Make make, bool served = true, int dieAfter = 0)
      : thread_([this, make = std::move(make), served, dieAfter] {
          std::unique_ptr<test::ClipboardOwner> owner = make();
          offered_.store(true);
          for (int turns = 0; !stopping_.load();) {
            if (!served || !owner) {
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
              continue;
            }
            owner->waitForWork(std::chrono::milliseconds(1));
            owner->serve();
            if (++turns == dieAfter) owner.reset();
          }
        }) {
    while (!offered_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~OwnerThread() {
    stopping_.store(true);
    thread_.join();
  }
  OwnerThread(const OwnerThread&) = delete;
  OwnerThread& operator=(const OwnerThread&) = delete;

 private:
  std::atomic<bool> offered_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The owner that offers these targets, made on its thread.
OwnerThread::Make offering(std::vector<test::ClipboardOwner::Target> targets,
                           test::ClipboardOwner::Pacing pacing = {}) {
  return [targets = std::move(targets), pacing] {
    auto owner = std::make_unique<test::ClipboardOwner>(pacing);
    owner->offer(targets);
    return owner;
  };
}

double peakResidentBytes(pid_t pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
  return 0;
}

bool resetPeak(pid_t pid) {
  QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "bench_hostile_owners needs a desktop (./quillet bench starts one)\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  bench::TracedProgram desk;
  desk.start();
  Desktop desktop;
  if (!desktop.find()) {
    std::fprintf(stderr, "the pop-up did not open\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));

  // The quiet clipboard's opens come before each owner's and at the end (an
  // owner's clipboard is empty once it has gone), and the reference is the
  // median of them all, so that the load of the machine over the run falls
  // on it as on the figures.
  std::vector<double> quiet;
  const auto quietOpens = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return openTimes(desktop, quiet);
  };
  struct Figure {
    const char* owner;
    std::vector<double> times;
  };
  std::vector<Figure> figures;
  bool ok = true;
  const auto measure = [&](const char* owner, const OwnerThread::Make& make, bool served = true,
                           int dieAfter = 0) {
    ok &= quietOpens();
    Figure figure{owner, {}};
    OwnerThread thread(make, served, dieAfter);
    ok &= openTimes(desktop, figure.times);
    figures.push_back(std::move(figure));
  };

  measure("a PNG decompression bomb of 30000x30000 pixels",
          offering({{"image/png", shared(decompressionBomb(30000))}}));
  std::optional<double> textPeak;
  {
    const std::size_t bytes = 100u << 20;
    ok &= quietOpens();
    const double before = desk.residentBytes();
    resetPeak(desk.pid());
    Figure figure{"a 100 MB text", {}};
    OwnerThread thread(offering(textTargets(shared(Bytes(bytes, 'x')))));
    ok &= openTimes(desktop, figure.times);
    figures.push_back(std::move(figure));
    // Until the program has stored it: the clipboard read of it is done.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    textPeak = (peakResidentBytes(desk.pid()) - before) / 1e6;
  }
  measure("a 1 GB text", offering(textTargets(shared(Bytes(std::size_t(1) << 30, 'y')))));
  measure("an owner that never answers",
          offering({{"image/png", shared(Bytes(100, 1))}, {"UTF8_STRING", shared(Bytes(5, 'z'))}}),
          false);
  measure("an owner that dies in the middle of a transfer",
          offering(textTargets(shared(Bytes(20u << 20, 'd'))),
                   {.pieceBytes = 4096, .pieceDelay = std::chrono::milliseconds(20)}),
          true, 200);
  ok &= quietOpens();
  if (!ok) {
    std::fprintf(stderr, "the pop-up did not open\n");
    return 1;
  }

  const double reference = bench::median(quiet);
  for (const Figure& figure : figures)
    ok &= bench::reportRatio(
        QStringLiteral("pop-up open time while the clipboard owner is %1, median, reference "
                       "the same on a quiet clipboard")
            .arg(QLatin1String(figure.owner)),
        bench::median(figure.times), reference, QStringLiteral("ms"), 1.5);
  ok &= bench::reportRatio(
      QStringLiteral("peak resident memory taken in for one 100 MB text, reference its bytes"),
      *textPeak, double(100u << 20) / 1e6, QStringLiteral("MB"), 3);
  return ok ? 0 : 1;
}
