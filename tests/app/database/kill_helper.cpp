// Helper of the kill test: inserts clips into the app's database in the
// folder given, several writes in flight at a time, and prints the content of
// each clip on its own line as soon as its write has committed. Runs until it
// is killed.
#include <QCoreApplication>

#include <cstdio>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/repository/clip_reop.h"
#include "core/wait.h"

namespace {

int inFlight = 0;

quillet::Task<void> insertAndReport(quillet::ClipReop& clips, int i) {
  ++inFlight;
  const QString content = QStringLiteral("clip %1 ").arg(i) + QString(i % 400, QLatin1Char('x'));
  co_await clips.insert(quillet::Clip(
      {.content = content, .favourite = false, .priority = 10, .state = 0, .timestamp = i}));
  std::printf("%s\n", qPrintable(content));
  std::fflush(stdout);
  --inFlight;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  auto database = quillet::waitFor(quillet::Database::open(
      QString::fromLocal8Bit(argv[1]), QStringLiteral("default"), quillet::appSchema()));
  quillet::ClipReop clips(database);
  for (int i = 0;; ++i) {
    while (inFlight >= 8) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    quillet::detach(insertAndReport(clips, i));
  }
}
