// Settings benchmark, beside its reference measured in the same run, on the
// desktop that ./quillet bench starts (a real X display):
//  - opening the settings screen from the clip list (the navigator's
//    "setting" route) until its first paint, beside showing the clip list
//    page again (popping back to it) until its first paint (median, <= 1.5x).
// Both go through the window's navigator with the app's routes and pages: the
// clip list over a local database of 300 clips, the settings screen of the app.
// The app's services are the page tests' (tests/app/ui/clip_list_backend.h):
// the clip list starts the clipboard watcher as in the program, and the fake
// host answers for the watcher plug-in as the real one does.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "app/model/clip.h"
#include "app/repository/clip_reop.h"
#include "app/ui/root/quillet_app.h"
#include "app/ui/support/navigator.h"
#include "app/util/md5.h"
#include "bench/support/figure.h"
#include "core/wait.h"
#include "tests/app/platform/fake_host.h"
#include "tests/app/ui/clip_list_backend.h"

namespace {

using namespace quillet;

// Notes the first paint of any widget inside `page` after arm().
class FirstPaint : public QObject {
 public:
  void arm(QElapsedTimer* clock) {
    clock_ = clock;
    painted_ = -1;
  }
  void watch(QWidget* page) { page_ = page; }
  bool painted() const { return painted_ >= 0; }
  double milliseconds() const { return painted_ / 1e6; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted_ < 0 && page_ && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget == page_ || page_->isAncestorOf(widget)) painted_ = clock_->nsecsElapsed();
    }
    return false;
  }

 private:
  QElapsedTimer* clock_ = nullptr;
  QWidget* page_ = nullptr;
  qint64 painted_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
  test::FakeHost host;
  test::ClipListBackend backend(host);
  const std::shared_ptr<AppServices>& services = backend.services;
  ClipReop clips(services->database);
  for (int i = 0; i < 300; ++i) {
    const QString text = QStringLiteral("Clip number %1 with a line of text to show").arg(i);
    waitFor(clips.insert(Clip({.content = text,
                               .favourite = false,
                               .priority = 10,
                               .state = 0,
                               .timestamp = 1700000000000 + i,
                               .contentHash = generateMd5(text)})));
  }

  QuilletApp window(services, quilletRoutes(services));
  Navigator* navigator = window.navigator();
  window.resize(360, 700);
  window.show();
  waitUntil([] { return false; }, std::chrono::milliseconds(500));

  FirstPaint firstPaint;
  application.installEventFilter(&firstPaint);
  QElapsedTimer clock;
  std::vector<double> open, back;
  bool complete = true;
  for (int round = 0; round < 40 && complete; ++round) {
    clock.start();
    firstPaint.arm(&clock);
    firstPaint.watch(nullptr);
    navigator->pushNamed(QStringLiteral("setting"));
    firstPaint.watch(navigator->currentPage());
    complete = waitUntil([&] { return firstPaint.painted(); }, std::chrono::seconds(10));
    open.push_back(firstPaint.milliseconds());
    waitUntil([] { return false; }, std::chrono::milliseconds(50));

    QWidget* list = nullptr;
    clock.start();
    firstPaint.arm(&clock);
    navigator->pop();
    list = navigator->currentPage();
    firstPaint.watch(list);
    complete =
        complete && waitUntil([&] { return firstPaint.painted(); }, std::chrono::seconds(10));
    back.push_back(firstPaint.milliseconds());
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  if (!complete) {
    std::fprintf(stderr, "a page was not painted within 10 s\n");
    return 1;
  }
  const bool met = bench::reportRatio(
      QStringLiteral("opening the settings screen from the clip list to its first paint"),
      bench::median(open), bench::median(back), QStringLiteral("ms"), 1.5);
  return met ? 0 : 1;
}
