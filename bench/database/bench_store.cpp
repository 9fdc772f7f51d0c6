// The clip store with 100,000 stored clips (texts of 20 to 400 characters,
// 1 % pinned, 2 % in the recycle bin, 300 image clips), each figure beside a
// reference measured in the same run on the same data: for most a bare
// SQLite reference (the same columns read into plain structs).
//
//   - an insert until the emission of the live list that shows it, beside
//     the same insert, until its commit, into a copy of the file that nobody
//     listens to;
//   - getByContent, beside a bare lookup through the content index with a
//     prepared statement;
//   - opening the database until the first emission of the live list, beside
//     opening the file and the bare query;
//   - the longest stall of the event loop during a burst of 100 inserts while
//     the live list is listened to;
//   - the resident memory the live list adds, beside the UTF-8 bytes of the
//     texts of the listed clips.
//
// The insert and the lookups are waited for without sleeping
// (bench/support/spin_for.h): they measure the store's work, not how soon
// the system wakes this thread for each answer.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/database/app_schema.h"
#include "app/database/content_key.h"
#include "app/database/database.h"
#include "app/repository/clip_reop.h"
#include "app/util/md5.h"
#include "bench/support/figure.h"
#include "bench/support/spin_for.h"
#include "bench/support/stored_history.h"
#include "core/completer.h"
#include "core/wait.h"
#include "core/when_all.h"

namespace quillet {
namespace {

using Clock = std::chrono::steady_clock;
using bench::makeTexts;
using bench::storeClips;
using bench::StoredText;

constexpr int kLatencyRounds = 41;
constexpr int kLookups = 3000;
constexpr int kOpenRounds = 7;
constexpr int kBurst = 100;

double millisecondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}
double microsecondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::micro>(end - start).count();
}

// ---- the stored clips ------------------------------------------------------

// ---- the bare references ---------------------------------------------------

constexpr const char* kColumns =
    "content, contentHash, favourite, folderId, imageByteSize, imageHeight, imageId, "
    "imageStorageKey, imageThumbnailByteSize, imageThumbnailStorageKey, imageWidth, isImage, "
    "payloadType, priority, safeBox, state, tags, timestamp, title";

struct PlainClip {
  std::optional<std::string> content, contentHash, imageId, imageStorageKey,
      imageThumbnailStorageKey, tags, title;
  std::optional<long long> favourite, folderId, imageByteSize, imageHeight, imageThumbnailByteSize,
      imageWidth, isImage, payloadType, priority, safeBox, state, timestamp;
};

std::optional<std::string> textColumn(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  if (!text) return std::nullopt;
  return std::string(text, std::size_t(sqlite3_column_bytes(row, column)));
}
std::optional<long long> intColumn(sqlite3_stmt* row, int column) {
  if (sqlite3_column_type(row, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(row, column);
}

PlainClip readPlain(sqlite3_stmt* row) {
  return {textColumn(row, 0), textColumn(row, 1),  textColumn(row, 6),  textColumn(row, 7),
          textColumn(row, 9), textColumn(row, 16), textColumn(row, 18), intColumn(row, 2),
          intColumn(row, 3),  intColumn(row, 4),   intColumn(row, 5),   intColumn(row, 8),
          intColumn(row, 10), intColumn(row, 11),  intColumn(row, 12),  intColumn(row, 13),
          intColumn(row, 14), intColumn(row, 15),  intColumn(row, 17)};
}

sqlite3* openBare(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  return db;
}

std::vector<PlainClip> bareList(sqlite3* db) {
  const std::string sql =
      std::string("SELECT ") + kColumns + " FROM Clip WHERE state = 0 ORDER BY timestamp DESC";
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr);
  std::vector<PlainClip> rows;
  while (sqlite3_step(select) == SQLITE_ROW) rows.push_back(readPlain(select));
  sqlite3_finalize(select);
  return rows;
}

// ---- the live list as a screen holds it ------------------------------------

class ListHolder {
 public:
  explicit ListHolder(ClipReop& clips)
      : subscription_(clips.clipsStream().listen([this](const ClipList& list) {
          latest = list;
          lastEmission = Clock::now();
          ++emissions;
          if (waiting_) std::exchange(waiting_, std::nullopt)->complete();
        })) {}

  // Ends at the next emission.
  Task<void> nextEmission() {
    waiting_.emplace();
    return waiting_->task();
  }

  ClipList latest;
  Clock::time_point lastEmission;
  int emissions = 0;

 private:
  std::optional<Completer<void>> waiting_;
  Subscription subscription_;
};

Clip newClip(int i) {
  return Clip({.content = QStringLiteral("new clip %1, copied just now").arg(i),
               .favourite = false,
               .priority = 10,
               .state = 0,
               .timestamp = 1800000000000 + i});
}

// ---- the measurements ------------------------------------------------------

// In turns, so that both meet the same load of the machine: an insert into
// the listened database until the emission that shows it, and the same
// insert into the copy, until it has committed.
Task<void> insertToEmission(ClipReop& listened, ListHolder& holder, ClipReop& alone,
                            std::vector<double>& ours, std::vector<double>& reference) {
  for (int round = 0; round < kLatencyRounds; ++round) {
    const Clip clip = newClip(round);
    const qsizetype before = holder.latest.size();
    auto start = Clock::now();
    auto next = holder.nextEmission();
    co_await listened.insert(clip);
    co_await next;
    if (holder.latest.size() != before + 1) throw std::runtime_error("the new clip is not listed");
    ours.push_back(millisecondsBetween(start, holder.lastEmission));
    start = Clock::now();
    co_await alone.insert(clip);
    reference.push_back(millisecondsBetween(start, Clock::now()));
  }
}

Task<std::vector<double>> lookups(ClipReop& clips, const std::vector<std::string>& contents) {
  std::vector<double> samples;
  for (const std::string& content : contents) {
    const QString text = QString::fromStdString(content);
    const auto start = Clock::now();
    auto found = co_await clips.getByContent(text);
    samples.push_back(microsecondsBetween(start, Clock::now()));
    if (!found) throw std::runtime_error("a stored clip was not found");
  }
  co_return samples;
}

Task<double> openToFirstEmission(QString folder) {
  const auto start = Clock::now();
  auto database = co_await Database::open(folder, QStringLiteral("default"), appSchema());
  ClipReop clips(database);
  ListHolder holder(clips);
  co_await holder.nextEmission();
  co_return millisecondsBetween(start, holder.lastEmission);
}

// Inserts kBurst clips at once, as fast copying does, and gives the longest
// time the event loop went without running its 1 ms timer meanwhile, until
// the live list has shown them all.
Task<double> burstStall(ClipReop& clips, ListHolder& holder) {
  double longest = 0;
  auto last = Clock::now();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    longest = std::max(longest, millisecondsBetween(last, now));
    last = now;
  });
  ticker.start();
  co_await delay(std::chrono::milliseconds(20));
  longest = 0;
  const auto expected = holder.latest.size() + kBurst;
  std::vector<Task<void>> inserts;
  for (int i = 0; i < kBurst; ++i) inserts.push_back(clips.insert(newClip(1000 + i)));
  co_await whenAll(std::move(inserts));
  while (holder.latest.size() < expected) co_await holder.nextEmission();
  co_await delay(std::chrono::milliseconds(20));
  co_return longest;
}

bool run() {
  QTemporaryDir folder;
  std::printf("storing %d clips...\n", bench::kHistoryClips);
  std::fflush(stdout);
  const std::vector<StoredText> texts = makeTexts();
  storeClips(folder.path(), texts);
  const QString path = Database::filePath(folder.path(), QStringLiteral("default"));
  bool ok = true;

  // Memory first, while the heap holds little else.
  {
    double textBytes = 0;
    qsizetype listed = 0;
    for (const StoredText& text : texts) {
      if (!text.listed) continue;
      textBytes += double(text.content.size());
      ++listed;
    }
    auto database = waitFor(Database::open(folder.path(), QStringLiteral("default"), appSchema()));
    ClipReop clips(database);
    malloc_trim(0);
    const double before = bench::residentBytes();
    ListHolder holder(clips);
    waitFor(holder.nextEmission());
    malloc_trim(0);
    const double added = bench::residentBytes() - before;
    if (holder.latest.size() != listed) {
      std::printf("the live list holds %lld clips, not %lld\n", qlonglong(holder.latest.size()),
                  qlonglong(listed));
      ok = false;
    }
    ok &= bench::reportRatio(QStringLiteral("resident memory added by a live list of %1 clips")
                                 .arg(holder.latest.size()),
                             added / 1e6, textBytes / 1e6, QStringLiteral("MB"), 3);
  }

  // Opening and the first emission.
  {
    std::vector<double> ours, bare;
    for (int round = -1; round < kOpenRounds; ++round) {  // round -1 warms the file cache
      const double own = waitFor(openToFirstEmission(folder.path()));
      const auto start = Clock::now();
      sqlite3* db = openBare(path);
      const auto rows = bareList(db);
      const double reference = millisecondsBetween(start, Clock::now());
      sqlite3_close(db);
      benchmark::DoNotOptimize(rows);
      if (round >= 0) {
        ours.push_back(own);
        bare.push_back(reference);
      }
    }
    ok &= bench::reportRatio(
        QStringLiteral("opening the database until the first live list emission, median"),
        bench::median(ours), bench::median(bare), QStringLiteral("ms"), 2);
  }

  // A copy of the file for the insert that nobody listens to.
  QTemporaryDir copyFolder;
  if (!QFile::copy(path, Database::filePath(copyFolder.path(), QStringLiteral("default"))))
    throw std::runtime_error("the database file could not be copied");
  auto database = waitFor(Database::open(folder.path(), QStringLiteral("default"), appSchema()));
  ClipReop clips(database);
  ListHolder holder(clips);
  waitFor(holder.nextEmission());
  sqlite3* bareDb = openBare(path);

  // From an insert to the emission that shows it.
  {
    auto copy = waitFor(Database::open(copyFolder.path(), QStringLiteral("default"), appSchema()));
    ClipReop alone(copy);
    std::vector<double> ours, reference;
    bench::spinFor(insertToEmission(clips, holder, alone, ours, reference));
    ok &= bench::reportRatio(
        QStringLiteral("committed insert to the next clipsStream emission (%1 listed clips), "
                       "beside the commit of the same insert alone, median")
            .arg(holder.latest.size()),
        bench::median(ours), bench::median(reference), QStringLiteral("ms"), 1.5);
  }

  // Lookups by content.
  {
    std::mt19937 random(11);
    std::vector<std::string> contents;
    for (int i = 0; i < kLookups; ++i) contents.push_back(texts[random() % texts.size()].content);
    const std::string sql =
        std::string("SELECT ") + kColumns + " FROM Clip WHERE contentKey = ?2 AND content = ?1";
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(bareDb, sql.c_str(), -1, &select, nullptr);
    std::vector<double> ours, bare;
    for (int part = 0; part < 3; ++part) {  // in turns, so that both see the same machine
      const std::vector<std::string> slice(contents.begin() + part * kLookups / 3,
                                           contents.begin() + (part + 1) * kLookups / 3);
      for (const std::string& content : slice) {
        const auto start = Clock::now();
        sqlite3_bind_text(select, 1, content.data(), int(content.size()), SQLITE_STATIC);
        sqlite3_bind_int64(select, 2, *contentKey(QByteArrayView(content.data(), content.size())));
        std::optional<PlainClip> found;
        if (sqlite3_step(select) == SQLITE_ROW) found = readPlain(select);
        sqlite3_reset(select);
        bare.push_back(microsecondsBetween(start, Clock::now()));
        benchmark::DoNotOptimize(found);
      }
      const auto own = bench::spinFor(lookups(clips, slice));
      ours.insert(ours.end(), own.begin(), own.end());
    }
    sqlite3_finalize(select);
    ok &= bench::reportRatio(QStringLiteral("getByContent, median"), bench::median(ours),
                             bench::median(bare), QStringLiteral("us"), 3);
  }
  sqlite3_close(bareDb);

  ok &= bench::reportAbsolute(
      QStringLiteral("longest event-loop stall during a burst of %1 inserts").arg(kBurst),
      waitFor(burstStall(clips, holder), std::chrono::minutes(2)), QStringLiteral("ms"), 16);
  return ok;
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return quillet::run() ? 0 : 1;
}
