// The real program (quillet_desk with the real app module) on the desktop
// that ./quillet bench starts, with the list's paint trace switched on
// (QUILLET_TRACE_LIST_PAINT: a CLOCK_MONOTONIC line per finished paint of the
// list). Each figure beside its reference:
//   - text intake: from the moment this driver takes the clipboard's
//     ownership with a new text to the end of the list's paint that lists it,
//     median, with an empty and with a full history (100,000 stored clips),
//     beside the fixed 60 ms wait of the program's text read (<= 70 ms). With
//     the full history the list shows its 1,000 pinned clips first, so the
//     new row is listed below them, out of view: the paint timed is the first
//     one of the list that holds it;
//   - the resident memory of the whole program (VmRSS, read from /proc) with
//     the pop-up shown and its list dragged once through from top to bottom,
//     beside the UTF-8 bytes of the listed texts (<= 90 MB);
//   - image intake, with the full history: from taking the clipboard's
//     ownership with a new 3840 x 2160 screenshot PNG (served as desktop
//     programs serve it, through INCR in pieces of one request) to the end of
//     the paint that lists it, median, beside the same preparation done one
//     step after another with libwebp's default settings in this process
//     (<= 0.6), and the sizes of the program's cached WebP files against the
//     default settings' (<= 1.1);
//   - with the empty history, the longest stall of the program's event loop
//     (its heartbeat, QUILLET_TRACE_EVENT_LOOP: the longest time between two
//     beats of a 1 ms timer) while it takes in a 500 MB text served through
//     INCR, from taking the clipboard's ownership to a second after the paint
//     that lists it, beside the longest stall over as long a time on the
//     quiet clipboard that follows (<= 50 ms).
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bench/desk/traced_program.h"
#include "bench/support/default_preparation.h"
#include "bench/support/figure.h"
#include "bench/support/sample_pictures.h"
#include "bench/support/stored_history.h"
#include "tests/host/desktop_tools.h"
#include "tests/host/linux/clipboard_owner.h"
#include "tests/host/linux/installed_desk.h"

namespace {

using namespace quillet;
using bench::monotonicNs;
using bench::Paint;
using bench::TracedProgram;

constexpr double kTextReadWaitMs = 60;
constexpr int kIntakeRounds = 15;
constexpr int kImageIntakeRounds = 7;

std::shared_ptr<const std::vector<unsigned char>> sharedBytes(const QByteArray& bytes) {
  return std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
}

// Puts the text on the clipboard under the names programs read texts by; the
// CLOCK_MONOTONIC time just before taking ownership.
qint64 offerText(test::ClipboardOwner& owner, const QByteArray& text) {
  const auto data = sharedBytes(text);
  std::vector<test::ClipboardOwner::Target> targets;
  for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"})
    targets.push_back({name, data});
  const qint64 at = monotonicNs();
  owner.offer(std::move(targets));
  return at;
}

// Serves the clipboard (when given) while it reads the paints until one
// satisfies `wanted`. The owner answers as soon as a request comes, as
// programs do from their event loops.
std::optional<Paint> waitForPaint(TracedProgram& desk, test::ClipboardOwner* owner,
                                  const std::function<bool(const Paint&)>& wanted,
                                  std::chrono::milliseconds within = std::chrono::seconds(20)) {
  if (!owner) return desk.waitForPaint(wanted, within);
  return desk.waitForPaint(wanted, within, [owner] {
    owner->waitForWork(std::chrono::milliseconds(1));
    owner->serve();
  });
}

// Copies new texts in, one at a time, and gives the time from each offer to
// the paint that lists it (ms); empty when one never showed.
std::vector<double> intakeTimes(TracedProgram& desk, test::ClipboardOwner& owner, int listed) {
  std::vector<double> times;
  for (int round = 0; round <= kIntakeRounds; ++round) {
    const QByteArray text = QStringLiteral("A text copied for the intake bench, number %1, at %2")
                                .arg(round)
                                .arg(monotonicNs())
                                .toUtf8();
    desk.newPaints();
    const qint64 offered = offerText(owner, text);
    const std::optional<Paint> shown =
        waitForPaint(desk, &owner, [&](const Paint& paint) { return paint.rows == listed + 1; });
    if (!shown) {
      std::fprintf(stderr, "copied text %d was not listed\n", round);
      return {};
    }
    ++listed;
    // The first round warms up.
    if (round > 0) times.push_back(double(shown->ns - offered) / 1e6);
    // Lets the paints that follow a new row pass before the next copy.
    waitForPaint(
        desk, &owner, [](const Paint&) { return false; }, std::chrono::milliseconds(300));
  }
  return times;
}

// The screenshot of a round: one pixel tells the rounds apart, so that every
// copy is a new image (the same one again would only replace its clip).
QByteArray screenshotPng(int round) {
  QImage image = bench::screenshot();
  image.setPixel(0, image.height() - 1, qRgb(round, 0x10, 0x20));
  return bench::pngOf(image);
}

qint64 cachedFileSize(const TracedProgram& desk, const QByteArray& png, const char* name) {
  const QByteArray imageId = QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex();
  return QFileInfo(desk.imageCacheFolder() + QLatin1Char('/') + QString::fromLatin1(imageId) +
                   QLatin1Char('/') + QLatin1String(name))
      .size();
}

// Copies 3840 x 2160 screenshots in as image/png, one at a time, and times
// each from the offer to the paint that lists it; after each, this process
// does the same preparation step by step with libwebp's default settings.
// Prints both medians and the sizes of the program's WebP files against the
// default settings' (of the last round). listed grows by the rows added.
bool screenshotIntake(TracedProgram& desk, test::ClipboardOwner& owner, int& listed) {
  std::vector<QByteArray> pngs;
  for (int round = 0; round <= kImageIntakeRounds; ++round) pngs.push_back(screenshotPng(round));
  std::vector<double> intake, reference;
  bench::WebpSizes defaults;
  for (int round = 0; round <= kImageIntakeRounds; ++round) {
    const QByteArray& png = pngs[std::size_t(round)];
    desk.newPaints();
    const auto data = sharedBytes(png);
    const qint64 offered = monotonicNs();
    owner.offer({{"image/png", data}});
    const std::optional<Paint> shown =
        waitForPaint(desk, &owner, [&](const Paint& paint) { return paint.rows == listed + 1; });
    if (!shown) {
      std::fprintf(stderr, "copied screenshot %d was not listed\n", round);
      return false;
    }
    ++listed;
    waitForPaint(
        desk, &owner, [](const Paint&) { return false; }, std::chrono::milliseconds(300));
    const qint64 started = monotonicNs();
    defaults = bench::prepareWithDefaults(png);
    // The first round warms up.
    if (round == 0) continue;
    intake.push_back(double(shown->ns - offered) / 1e6);
    reference.push_back(double(monotonicNs() - started) / 1e6);
  }
  const QByteArray& last = pngs.back();
  std::printf("(screenshot PNG %lld bytes, offered through INCR in pieces of %zu bytes)\n",
              static_cast<long long>(last.size()), owner.pieceBytes());
  bool ok = bench::reportRatio(
      QStringLiteral("intake of a 3840x2160 screenshot PNG, clipboard change to the paint "
                     "listing it, reference its preparation step by step with libwebp's "
                     "defaults, median"),
      bench::median(intake), bench::median(reference), QStringLiteral("ms"), 0.6);
  ok &= bench::reportRatio(QStringLiteral("full-size WebP of the copied screenshot"),
                           double(cachedFileSize(desk, last, "image.webp")),
                           double(defaults.imageWebp), QStringLiteral("bytes"), 1.1);
  ok &= bench::reportRatio(QStringLiteral("WebP thumbnail of the copied screenshot"),
                           double(cachedFileSize(desk, last, "thumbnail.webp")),
                           double(defaults.thumbnailWebp), QStringLiteral("bytes"), 1.1);
  return ok;
}

// The lines of the program's event-loop heartbeat (QUILLET_TRACE_EVENT_LOOP):
// each tells the longest time between two beats since the line before.
struct LoopBeats {
  qint64 ns = 0;
  qint64 longestGap = 0;
};

std::vector<LoopBeats> loopBeats(const TracedProgram& desk) {
  QFile log(desk.errorLog());
  std::vector<LoopBeats> beats;
  if (!log.open(QIODevice::ReadOnly)) return beats;
  QList<QByteArray> lines = log.readAll().split('\n');
  lines.removeLast();  // unfinished, or the empty rest after the last line
  for (const QByteArray& line : lines) {
    long long ns = 0, gap = 0;
    if (std::sscanf(line.constData(), "event-loop %lld longest-gap=%lld", &ns, &gap) == 2)
      beats.push_back({ns, gap});
  }
  return beats;
}

// The longest stall of the event loop between from and to (ms): the longest
// gap of the heartbeat's lines from the first one after `from` to the first
// one at or after `to`, which it waits for; -1 when there is none.
double longestStallMs(TracedProgram& desk, test::ClipboardOwner& owner, qint64 from, qint64 to) {
  std::vector<LoopBeats> beats;
  const auto reached = [&] {
    beats = loopBeats(desk);
    return !beats.empty() && beats.back().ns >= to;
  };
  for (int i = 0; i < 200 && !reached(); ++i)
    waitForPaint(
        desk, &owner, [](const Paint&) { return false; }, std::chrono::milliseconds(10));
  qint64 longest = -1;
  for (const LoopBeats& beat : beats) {
    if (beat.ns <= from) continue;
    longest = std::max(longest, beat.longestGap);
    if (beat.ns >= to) break;
  }
  return longest < 0 ? -1 : double(longest) / 1e6;
}

// A large text as programs put one on the clipboard (a log, say): lines of
// words and numbers, dots included, no link.
std::shared_ptr<const std::vector<unsigned char>> largeText(std::size_t size) {
  auto text = std::make_shared<std::vector<unsigned char>>();
  text->reserve(size);
  char line[96];
  for (unsigned n = 0; text->size() < size; ++n) {
    const int length = std::snprintf(
        line, sizeof line, "%08u 12:%02u:%02u.%03u worker %u took job %u in %u.%u ms, queue %u.\n",
        n, n / 60 % 60, n % 60, n % 1000, n % 17, n * 7 % 100003, n % 90, n % 10, n % 33);
    const std::size_t take = std::min(std::size_t(length), size - text->size());
    text->insert(text->end(), line, line + take);
  }
  return text;
}

// The event loop's longest stall while the program takes in a 500 MB text
// (served through INCR), from the offer to a second after the paint that
// lists it, beside the longest stall over as long a time on the quiet
// clipboard that follows (<= 50 ms). listed grows by the row added.
bool largeTextStall(TracedProgram& desk, test::ClipboardOwner& owner, int& listed) {
  const QString figure = QStringLiteral(
      "longest event-loop stall while a 500 MB text is taken in, from the clipboard change to a "
      "second after the paint listing it, reference the same time on a quiet clipboard");
  const auto text = largeText(std::size_t(500) << 20);
  desk.newPaints();
  const qint64 offered = monotonicNs();
  owner.offer({{"UTF8_STRING", text}, {"text/plain;charset=utf-8", text}});
  const std::optional<Paint> shown = waitForPaint(
      desk, &owner, [&](const Paint& paint) { return paint.rows == listed + 1; },
      std::chrono::seconds(180));
  if (!shown) return bench::reportNotMeasured(figure, QStringLiteral("the text was not listed"));
  ++listed;
  const qint64 end = shown->ns + 1'000'000'000;
  const double intake = longestStallMs(desk, owner, offered, end);
  // The program has let go of the text's buffers by now.
  waitForPaint(
      desk, &owner, [](const Paint&) { return false; }, std::chrono::seconds(2));
  const qint64 quietFrom = monotonicNs();
  const double quiet = longestStallMs(desk, owner, quietFrom, quietFrom + (end - offered));
  if (intake < 0 || quiet < 0)
    return bench::reportNotMeasured(figure, QStringLiteral("the program wrote no heartbeat"));
  std::printf("(the intake took %.1f s from the change to the paint listing the text)\n",
              double(shown->ns - offered) / 1e9);
  return bench::reportAbsoluteBeside(figure, intake, quiet, QStringLiteral("ms"), 50);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "bench_desk needs a desktop (./quillet bench starts one)\n");
    return 1;
  }
  // The driver draws its pictures off screen; the program it starts gets
  // the desktop.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program started inherits it: its event loop's heartbeat.
  qputenv("QUILLET_TRACE_EVENT_LOOP", "1");
  QGuiApplication application(argc, argv);
  bool ok = true;
  for (const bool full : {false, true}) {
    std::vector<bench::StoredText> texts;
    TracedProgram desk;
    int listed = 0;
    if (full) {
      texts = bench::makeTexts();
      QDir().mkpath(desk.databaseFolder());
      bench::storeClips(desk.databaseFolder(), texts);
      for (const bench::StoredText& text : texts) listed += text.listed ? 1 : 0;
    }
    desk.start();
    // An empty list shows its illustration instead of the list: no paint to
    // wait for, only the time for the pop-up to settle.
    const QRect popup = test::openPopup();
    const bool shown =
        !popup.isEmpty() && (listed == 0 ? !waitForPaint(
                                               desk, nullptr, [](const Paint&) { return true; },
                                               std::chrono::milliseconds(1000))
                                         : waitForPaint(desk, nullptr, [&](const Paint& paint) {
                                             return paint.rows == listed;
                                           }).has_value());
    if (!shown) {
      std::fprintf(stderr, "the pop-up did not show the list of %d clips\n", listed);
      return 1;
    }
    test::ClipboardOwner owner;
    const std::vector<double> times = intakeTimes(desk, owner, listed);
    if (times.empty()) return 1;
    listed += int(times.size()) + 1;
    ok &= bench::reportAbsoluteBeside(
        QStringLiteral("text intake, clipboard change to the paint listing it, %1 history, median")
            .arg(full ? QStringLiteral("100,000-clip") : QStringLiteral("empty")),
        bench::median(times), kTextReadWaitMs, QStringLiteral("ms"), 70);
    if (!full) {
      ok &= largeTextStall(desk, owner, listed);
      continue;
    }

    // Down the whole list with the scroll bar's handle, in small steps.
    const int x = popup.right() - 5;
    const int top = popup.top() + 100;
    const int bottom = popup.bottom() - 2;
    test::runTool("xdotool",
                  {"mousemove", QString::number(x), QString::number(top), "mousedown", "1"});
    int lastDrawn = 0;
    for (int y = top; y <= bottom; y += 2) {
      test::runTool("xdotool", {"mousemove", QString::number(x), QString::number(y)});
      waitForPaint(
          desk, &owner,
          [&](const Paint& paint) {
            lastDrawn = std::max(lastDrawn, paint.last);
            return false;
          },
          std::chrono::milliseconds(5));
    }
    test::runTool("xdotool", {"mouseup", "1"});
    waitForPaint(
        desk, &owner,
        [&](const Paint& paint) {
          lastDrawn = std::max(lastDrawn, paint.last);
          return false;
        },
        std::chrono::milliseconds(500));
    if (lastDrawn != listed - 1) {
      std::fprintf(stderr, "the list was not scrolled through (last row drawn %d of %d)\n",
                   lastDrawn, listed);
      return 1;
    }
    ok &= bench::reportAbsoluteBeside(
        QStringLiteral("resident memory of the program, pop-up shown, list scrolled through"),
        desk.residentBytes() / 1e6, bench::listedTextBytes(texts) / 1e6, QStringLiteral("MB"), 90);
    ok &= screenshotIntake(desk, owner, listed);
  }
  return ok ? 0 : 1;
}
