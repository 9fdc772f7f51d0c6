// Clip list figures at 100,000 clips (texts of 20 to 400 characters, 1 %
// pinned, a few hundred images, some titles and tags), on the real list area
// drawn offscreen:
//   - a keystroke that makes a three-letter query: the filter over the whole
//     list and the repaint of the list, median and worst of 50, beside a bare
//     loop of lower-casing and substring search over the same texts;
//   - scrolling the whole list page by page: the longest frame (the page
//     step and its repaint), beside a repaint of the list that does not move.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "app/ui/clip_list/clip_list_area.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_list_view.h"
#include "bench/support/figure.h"

namespace {

using quillet::Clip;
using quillet::ClipListArea;
using quillet::ClipListModel;
using quillet::ClipListView;
using quillet::bench::median;
using quillet::bench::reportAbsoluteBeside;

constexpr int kClips = 100'000;
constexpr int kKeystrokes = 50;

const QStringList kWords{"the",      "report",   "meeting",
                         "password", "invoice",  "address",
                         "Berlin",   "coffee",   "https://example.org/path",
                         "Straße",   "naïve",    "config",
                         "deploy",   "token",    "garden",
                         "holiday",  "numbers",  "ticket",
                         "lunch",    "review",   "build",
                         "ERROR",    "quarterly"};

QList<Clip> history() {
  QRandomGenerator random(42);
  QList<Clip> clips;
  clips.reserve(kClips);
  const qint64 now = 1'800'000'000'000;
  for (int i = 0; i < kClips; ++i) {
    const qint64 timestamp = now - qint64(i) * 60'000;
    const qint64 priority = random.bounded(100) == 0 ? 1 : 10;
    if (i % 300 == 7) {
      clips.append(Clip({.content = QStringLiteral("image:%1").arg(i),
                         .priority = priority,
                         .timestamp = timestamp,
                         .payloadType = Clip::kPayloadImage,
                         .imageWidth = 1920,
                         .imageHeight = 1080}));
      continue;
    }
    const int length = 20 + int(random.bounded(381));
    QString text;
    while (text.size() < length) text += kWords[random.bounded(kWords.size())] + u' ';
    text.truncate(length);
    clips.append(Clip({.content = text,
                       .priority = priority,
                       .tags = i % 20 == 0 ? QStringLiteral("work, notes") : QString(),
                       .timestamp = timestamp,
                       .title = i % 10 == 0 ? QStringLiteral("Title %1").arg(i) : QString()}));
  }
  return clips;
}

double elapsedMs(const QElapsedTimer& timer) {
  return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QList<Clip> clips = history();
  ClipListModel model;
  // The area inside a window, as in the pop-up: as a window of its own, its
  // layout would hand size limits to the offscreen platform, which takes
  // none and says so.
  QWidget window;
  window.resize(420, 640);
  ClipListArea area(&model, &window);
  area.resize(window.size());
  model.setClips(clips);
  area.showValue();
  window.show();
  // Painting starts once the window is exposed.
  while (!window.windowHandle() || !window.windowHandle()->isExposed())
    QApplication::processEvents();
  ClipListView* view = area.view();
  QWidget* viewport = view->viewport();
  viewport->repaint();

  // A keystroke: two letters typed, the third one timed.
  const QStringList queries{"rep", "pas", "cof", "ber", "inv", "tic", "gar", "tok", "xyz", "aïv"};
  std::vector<double> keystrokes;
  std::vector<double> bareLoops;
  for (int i = 0; i < kKeystrokes; ++i) {
    const QString query = queries[i % queries.size()];
    model.setFilter(query.left(2), std::nullopt);
    viewport->repaint();
    QElapsedTimer timer;
    timer.start();
    model.setFilter(query, std::nullopt);
    viewport->repaint();
    keystrokes.push_back(elapsedMs(timer));

    timer.start();
    const QString needle = query.toLower();
    int found = 0;
    for (const Clip& clip : clips)
      if (!clip.isImage() && clip.content()->toLower().contains(needle)) ++found;
    bareLoops.push_back(elapsedMs(timer));
    if (found < 0) return 2;  // keeps the loop
  }
  bool ok = true;
  ok &= reportAbsoluteBeside("keystroke to repaint at 100,000 clips, median", median(keystrokes),
                             median(bareLoops), "ms", 16);
  ok &= reportAbsoluteBeside("keystroke to repaint at 100,000 clips, worst of 50",
                             *std::max_element(keystrokes.begin(), keystrokes.end()),
                             median(bareLoops), "ms", 33);

  // Page by page through the whole list.
  model.setFilter(QString(), std::nullopt);
  view->scrollToTop();
  viewport->repaint();
  std::vector<double> still;
  for (int i = 0; i < 50; ++i) {
    QElapsedTimer timer;
    timer.start();
    viewport->repaint();
    still.push_back(elapsedMs(timer));
  }
  double longest = 0;
  int pages = 0;
  for (;;) {
    const int before = view->topRow() * 100000 + view->topOffset();
    QElapsedTimer timer;
    timer.start();
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view, &pageDown);
    viewport->repaint();
    longest = std::max(longest, elapsedMs(timer));
    ++pages;
    if (view->topRow() * 100000 + view->topOffset() == before) break;
  }
  ok &= reportAbsoluteBeside(
      QStringLiteral("scrolling 100,000 clips page by page (%1 pages), longest frame").arg(pages),
      longest, median(still), "ms", 16);
  return ok ? 0 : 1;
}
