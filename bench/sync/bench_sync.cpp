// The cloud sync against the local cloud emulator, each figure beside a
// reference measured in the same run:
//
//   - an empty local store taking in 10,000 cloud clips through the clip
//     observers, beside inserting the same 10,000 clips locally, one write
//     transaction each (all started at once, as the observers' handlers are);
//   - a local insert until its clip's node is written in the cloud, median,
//     beside a bare set of a map of the same size;
//   - the peak resident memory that one 100 MB text clip arriving through the
//     clip observers adds to the listening device, beside the clip's bytes.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/database/sync_entry.h"
#include "app/repository/clip_reop.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/util/md5.h"
#include "app/util/preferences.h"
#include "bench/support/figure.h"
#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/database.h"
#include "core/completer.h"
#include "core/wait.h"
#include "core/when_all.h"
#include "tests/support/cloud_emulator.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;
using bench::median;
using bench::reportRatio;

constexpr int kClips = 10000;
constexpr int kIntakeRounds = 3;
constexpr int kInsertRounds = 41;

double msSince(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Texts of 20 to 400 characters, the newest last.
std::vector<Clip> makeClips(int count, const QString& prefix, quint32 seed) {
  std::mt19937 random(seed);
  std::vector<Clip> clips;
  clips.reserve(count);
  for (int i = 0; i < count; ++i) {
    QString text = prefix + QString::number(i) + QLatin1Char(' ');
    const int length = 20 + int(random() % 381);
    while (text.size() < length) text += QChar(char16_t(u'a' + random() % 26));
    text.truncate(length);
    clips.push_back(Clip({.content = text,
                          .favourite = false,
                          .priority = i % 100 == 0 ? 1 : 10,
                          .state = 0,
                          .timestamp = 1'700'000'000'000 + i,
                          .contentHash = generateMd5(text)}));
  }
  return clips;
}

class SyncBench {
 public:
  SyncBench() {
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home_.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/config")).toUtf8());
    qunsetenv("LOCALAPPDATA");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillet-bench-bus");
    app_ = waitFor(cloud::App::initializeApp(emulator_.appOptions()));
    const QString token =
        emulator_.mintGoogleIdToken(test::GoogleTestAccount(QStringLiteral("bench")));
    uid_ = waitFor(app_->auth().signInWithCredential({token, {}})).uid;
    cloudSync_ = std::make_shared<CloudSyncSwitch>(app_, preferences_);
    // Text clips only: no upload writes cloud keys back into a database.
    sync_ = SyncHelper::create(*app_, cloudSync_, nullptr);
    waitFor(cloudSync_->restore());
    waitUntil([this] { return waitFor(cloudSync_->setEnabled(true)); });
  }

  bool intake();
  bool insertReachingTheNode();
  bool largeCloudClip(const QString& program);

 private:
  std::shared_ptr<Database> freshDatabase() {
    const QString folder = home_.path() + QStringLiteral("/db") + QString::number(++databases_);
    QDir().mkpath(folder);
    return waitFor(Database::open(folder, QStringLiteral("default"), appSchema()));
  }
  static qint64 countClips(Database& database) {
    return waitFor(database.read([](SqlConnection& connection) {
      auto count = connection.prepare("SELECT COUNT(*) FROM Clip");
      count.step();
      return count.optionalInt(0).value_or(0);
    }));
  }

  // The UTF-8 bytes of the longest content stored.
  static qint64 largestContentBytes(Database& database) {
    return waitFor(database.read([](SqlConnection& connection) {
      auto largest = connection.prepare("SELECT MAX(length(CAST(content AS BLOB))) FROM Clip");
      largest.step();
      return largest.optionalInt(0).value_or(0);
    }));
  }

  QTemporaryDir home_;
  test::CloudEmulator emulator_;
  cloud::App* app_ = nullptr;
  QString uid_;
  int databases_ = 0;
  Preferences preferences_{home_.filePath(QStringLiteral("preferences.ini"))};
  std::shared_ptr<CloudSyncSwitch> cloudSync_;
  std::shared_ptr<SyncHelper> sync_;
};

bool SyncBench::intake() {
  const std::vector<Clip> clips = makeClips(kClips, QStringLiteral("intake "), 7);
  QJsonObject latest;
  for (const Clip& clip : clips)
    latest.insert(*SyncHelper::clipKey(clip),
                  QJsonDocument::fromJson(clip.toJson().toUtf8()).object());
  emulator_.writeData(QStringLiteral("users/") + uid_ + QStringLiteral("/latest"), latest);

  std::vector<double> observed, reference;
  bool complete = true;
  for (int round = 0; round < kIntakeRounds; ++round) {
    {
      auto database = freshDatabase();
      auto commits = std::make_shared<int>(0);
      auto watch = database->onTablesChanged({QStringLiteral("Clip")}, [commits] { ++*commits; });
      QElapsedTimer timer;
      timer.start();
      sync_->observeRemoteDataChanged(ClipReop(database));
      complete = waitUntil([&] { return *commits >= kClips; }, 600s) && complete;
      observed.push_back(msSince(timer));
      sync_->stopObserving();
      complete = countClips(*database) == kClips && complete;
    }
    {
      auto database = freshDatabase();
      ClipDao dao(database);
      QElapsedTimer timer;
      timer.start();
      std::vector<Task<void>> inserts;
      inserts.reserve(clips.size());
      for (const Clip& clip : clips)
        inserts.push_back(dao.insert(clip, {.insertFromRemote = true}));
      waitFor(whenAll(std::move(inserts)), 600s);
      reference.push_back(msSince(timer));
      complete = countClips(*database) == kClips && complete;
    }
  }
  const QString figure =
      QStringLiteral("empty store taking in 10,000 cloud clips through the observers");
  if (!complete)
    return bench::reportNotMeasured(figure, QStringLiteral("a store did not hold every clip"));
  return reportRatio(figure, median(observed), median(reference), QStringLiteral("ms"), 2);
}

// The sync entry the store's hooks call, with a mark when the insert's cloud
// work has ended.
std::optional<Completer<void>>& insertEnded() {
  static std::optional<Completer<void>> completer;
  return completer;
}

Task<void> markedInsert(std::shared_ptr<SyncHelper> sync, Clip clip) {
  co_await sync->insert(std::move(clip));
  if (insertEnded()) insertEnded()->complete();
}

bool SyncBench::insertReachingTheNode() {
  SyncEntry entry = sync_->entry();
  entry.insert = [sync = sync_](Clip clip) { return markedInsert(sync, std::move(clip)); };
  const SyncEntry previous = installSyncEntry(std::move(entry));
  auto database = freshDatabase();
  ClipReop store(database);
  const std::vector<Clip> inserted = makeClips(kInsertRounds + 5, QStringLiteral("insert "), 11);
  const std::vector<Clip> bare = makeClips(kInsertRounds + 5, QStringLiteral("bare   "), 11);
  const cloud::DatabaseReference latest =
      app_->database().ref(QStringLiteral("users/") + uid_ + QStringLiteral("/latest"));

  std::vector<double> local, reference;
  for (std::size_t i = 0; i < inserted.size(); ++i) {
    // Alternating, so that a slow spell of the machine hits both alike; the
    // first rounds warm up.
    {
      insertEnded().emplace();
      QElapsedTimer timer;
      timer.start();
      Task<void> insert = store.insert(inserted[i]);
      waitFor(insertEnded()->task(), 60s);
      const double ms = msSince(timer);
      waitFor(std::move(insert));
      if (i >= 5) local.push_back(ms);
    }
    {
      const QCborMap map = bare[i].toMap();
      const cloud::DatabaseReference node = latest.child(*SyncHelper::clipKey(bare[i]));
      QElapsedTimer timer;
      timer.start();
      waitFor(node.set(map), 60s);
      if (i >= 5) reference.push_back(msSince(timer));
    }
  }
  insertEnded().reset();
  installSyncEntry(previous);

  // Every insert reached its node.
  const QJsonObject stored =
      emulator_.readData(QStringLiteral("users/") + uid_ + QStringLiteral("/latest")).toObject();
  bool complete = true;
  for (const Clip& clip : inserted)
    complete = stored.contains(*SyncHelper::clipKey(clip)) && complete;
  const QString figure = QStringLiteral("local insert reaching its cloud node, median");
  if (!complete)
    return bench::reportNotMeasured(figure, QStringLiteral("an insert did not reach the cloud"));
  return reportRatio(figure, median(local), median(reference), QStringLiteral("ms"), 2);
}

// "bench_sync --put <url> <CA file> <file>": puts the file's bytes at the
// URL. The large clip is written to the cloud from this second process, so
// that its bytes do not count as the device's.
int putFile(const QStringList& arguments) {
  QNetworkAccessManager manager;
  QNetworkRequest request{QUrl(arguments[0])};
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates(arguments[1]);
  request.setSslConfiguration(ssl);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
  QFile body(arguments[2]);
  if (!body.open(QIODevice::ReadOnly)) return 1;
  QNetworkReply* reply = manager.put(request, &body);
  QObject::connect(reply, &QNetworkReply::finished, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 200) std::fprintf(stderr, "put: %d %s\n", status, reply->readAll().constData());
  return status == 200 ? 0 : 1;
}

bool SyncBench::largeCloudClip(const QString& program) {
  constexpr qsizetype kTextBytes = 100'000'000;
  const QString latestPath = QStringLiteral("users/") + uid_ + QStringLiteral("/latest");
  emulator_.writeData(latestPath, QJsonObject());

  // The clip's node as a file: ASCII lines, as a large log or table is.
  const QString content = QStringLiteral("@CONTENT@");
  const Clip shape({.content = content,
                    .favourite = false,
                    .priority = 10,
                    .state = 0,
                    .timestamp = 1'800'000'000'000,
                    .contentHash = QStringLiteral("0123456789abcdef0123456789abcdef")});
  const QByteArray json = shape.toJson().toUtf8();
  const qsizetype at = json.indexOf(content.toUtf8());
  const QString file = home_.path() + QStringLiteral("/large-clip.json");
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(json.left(at));
    QByteArray line = "row 0000000: 0.25, 17, 42, alpha, beta, gamma, delta";
    line +=
        QByteArray(99 - line.size(), '.') + "\\n";  // 100 characters with the escaped line break
    for (qsizetype written = 0; written < kTextBytes; written += 100) {
      const QByteArray number = QByteArray::number(written / 100).rightJustified(7, '0');
      line.replace(4, 7, number);
      out.write(line);
    }
    out.write(json.mid(at + content.size()));
  }

  // A listening device with one small clip already in, so that the code on
  // the way has run once.
  bool complete = true;
  double added = -1;
  {
    auto database = freshDatabase();
    auto commits = std::make_shared<int>(0);
    auto watch = database->onTablesChanged({QStringLiteral("Clip")}, [commits] { ++*commits; });
    sync_->observeRemoteDataChanged(ClipReop(database));
    const Clip small = makeClips(1, QStringLiteral("small "), 3).front();
    emulator_.writeData(latestPath + u'/' + *SyncHelper::clipKey(small),
                        QJsonDocument::fromJson(small.toJson().toUtf8()).object());
    complete = waitUntil([&] { return *commits >= 1; }, 60s);

    malloc_trim(0);
    if (complete && bench::resetPeak()) {
      const double before = bench::residentBytes();
      QProcess put;
      put.start(program, {QStringLiteral("--put"),
                          emulator_.baseUrl() + QStringLiteral("/__emulator/data/") + latestPath +
                              QStringLiteral("/0123456789abcdef0123456789abcdef"),
                          emulator_.caFile(), file});
      complete = waitUntil([&] { return put.state() == QProcess::NotRunning; }, 600s) &&
                 put.exitCode() == 0;
      complete = complete && waitUntil([&] { return *commits >= 2; }, 600s);
      added = bench::peakResidentBytes() - before;
      // Arrived means stored whole: the figure of a clip that stopped on the
      // way would be the figure of a smaller one.
      complete =
          complete && countClips(*database) == 2 && largestContentBytes(*database) == kTextBytes;
    }
    sync_->stopObserving();
  }
  QFile::remove(file);
  const QString figure = QStringLiteral("peak resident memory added by one 100 MB cloud clip");
  if (!complete)
    return bench::reportNotMeasured(figure, QStringLiteral("the clip did not arrive whole"));
  return reportRatio(figure, added / (1024 * 1024), double(kTextBytes) / (1024 * 1024),
                     QStringLiteral("MiB"), 3);
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 5 && arguments[1] == QLatin1String("--put"))
    return quillet::putFile(arguments.mid(2));
  bool ok = false;
  try {
    quillet::SyncBench bench;
    ok = bench.intake();
    ok = bench.insertReachingTheNode() && ok;
    ok = bench.largeCloudClip(QCoreApplication::applicationFilePath()) && ok;
  } catch (const std::exception& error) {
    std::printf("the sync benchmark failed: %s  MISSED\n", error.what());
    ok = false;
  }
  return ok ? 0 : 1;
}
