// The real program (quillet_desk with the real app module) while hostile
// programs own the clipboard. Each figure beside its reference, measured in
// the same run:
//   - the pop-up's open time, from a click on the tray icon to the pop-up
//     window being mapped, median of several opens while the owner is active
//     (the program takes its change in meanwhile), beside the same on a quiet
//     clipboard (<= 1.5). The owners: a PNG decompression bomb (a file of
//     about a megabyte that declares 30,000 x 30,000 pixels), a 100 MB text,
//     a 1 GB text (more than the store holds), an owner that offers a text
//     and an image and never answers, and one that dies in the middle of an
//     INCR transfer;
//   - the growth of the program's peak resident memory while it takes in the
//     100 MB text, beside the text's bytes (<= 3).
#include <QFile>
#include <QGuiApplication>
#include <QRect>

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
using Serve = std::function<void()>;

constexpr int kOpens = 5;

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
    return popup_ != 0 && test::clickTrayIcon("quillet_desk") && waitMapped(false, {}) >= 0;
  }

  // Opens the pop-up and gives the time until it is mapped (ms), then
  // closes it again; -1 when it did not open within 30 s.
  double openTime(const Serve& serve) {
    const std::optional<Clock::time_point> clicked = test::clickTrayIcon("quillet_desk");
    if (!clicked) return -1;
    const double opened = waitMapped(true, serve);
    if (opened < 0) return -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - *clicked).count();
    test::clickTrayIcon("quillet_desk");
    waitMapped(false, serve);
    return ms;
  }

 private:
  // Waits until the pop-up is mapped (or unmapped), serving the owner.
  double waitMapped(bool mapped, const Serve& serve) {
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(30)) {
      if (test::isViewable(popup_) == mapped) return 0;
      if (serve) serve();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
  }

  unsigned long popup_ = 0;
};

// The median open time while `serve` keeps the owner going (ms); -1 when
// the pop-up did not open.
double openTimes(Desktop& desktop, const Serve& serve) {
  std::vector<double> times;
  for (int i = 0; i < kOpens; ++i) {
    const double ms = desktop.openTime(serve);
    if (ms < 0) return -1;
    times.push_back(ms);
  }
  return bench::median(times);
}

// Serves the owner for a while, as a program's event loop does.
Serve serving(test::ClipboardOwner& owner) {
  return [&owner] {
    owner.waitForWork(std::chrono::milliseconds(0));
    owner.serve();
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
  const double quiet = openTimes(desktop, {});
  bool ok = quiet > 0;

  const auto report = [&](const char* owner, double ms) {
    ok &= bench::reportRatio(
        QStringLiteral("pop-up open time while the clipboard owner is %1, median, reference "
                       "the same on a quiet clipboard")
            .arg(QLatin1String(owner)),
        ms, quiet, QStringLiteral("ms"), 1.5);
  };

  {
    test::ClipboardOwner owner;
    owner.offer({{"image/png", shared(decompressionBomb(30000))}});
    report("a PNG decompression bomb of 30000x30000 pixels", openTimes(desktop, serving(owner)));
  }
  {
    const std::size_t bytes = 100u << 20;
    test::ClipboardOwner owner;
    const double before = desk.residentBytes();
    resetPeak(desk.pid());
    owner.offer(textTargets(shared(Bytes(bytes, 'x'))));
    report("a 100 MB text", openTimes(desktop, serving(owner)));
    // Until the program has stored it: the clipboard read of it is done.
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(20)) serving(owner)();
    ok &= bench::reportRatio(
        QStringLiteral("peak resident memory taken in for one 100 MB text, reference its bytes"),
        (peakResidentBytes(desk.pid()) - before) / 1e6, double(bytes) / 1e6, QStringLiteral("MB"),
        3);
  }
  {
    test::ClipboardOwner owner;
    owner.offer(textTargets(shared(Bytes(std::size_t(1) << 30, 'y'))));
    report("a 1 GB text", openTimes(desktop, serving(owner)));
  }
  {
    test::ClipboardOwner owner;
    owner.offer({{"image/png", shared(Bytes(100, 1))}, {"UTF8_STRING", shared(Bytes(5, 'z'))}});
    report("an owner that never answers", openTimes(desktop, [] {}));
  }
  {
    auto owner = std::make_unique<test::ClipboardOwner>(test::ClipboardOwner::Pacing{
        .pieceBytes = 4096, .pieceDelay = std::chrono::milliseconds(20)});
    owner->offer(textTargets(shared(Bytes(20u << 20, 'd'))));
    int served = 0;
    report("an owner that dies in the middle of a transfer", openTimes(desktop, [&] {
             if (!owner) return;
             serving (*owner)();
             if (++served == 200) owner.reset();  // its connection closes mid-transfer
           }));
  }
  return ok ? 0 : 1;
}
