/*
 * Implements the SyncTest fixture and its helpers. SetUp empties the shared local database, starts
 * the kit and builds preferences in the test's home. It then builds a switch and a SyncHelper over
 * the kit's app, installs the helper's sync entry while keeping the one it replaces, restores the
 * switch and signs in "alice" with sync on. TearDown stops observing, switches sync off, puts the
 * earlier entry back and prints the captured log if the test failed. Other helpers read and write
 * cloud clips under users/<uid>/latest/<key>, build text and image clips, and fill the image
 * cache.
 */
#include "tests/app/sync/sync_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <iostream>

#include "app/database/app_database.h"
#include "app/image/image_local_cache.h"
#include "app/util/md5.h"
#include "core/wait.h"

// The value is wrapped in a one-element array because QJsonDocument holds only arrays or objects,
// so the number 5 prints as [5].
void PrintTo(const QJsonValue& value, std::ostream* out) {
  *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}
void PrintTo(const QJsonObject& value, std::ostream* out) {
  PrintTo(QJsonValue(value), out);
}
namespace quillet {
void PrintTo(const Clip& clip, std::ostream* out) {
  *out << clip.toJson().toStdString();
}
void PrintTo(const Folder& folder, std::ostream* out) {
  *out << folder.toString().toStdString();
}
}  // namespace quillet

namespace quillet::test {

namespace {

// The app's database is opened once per process (AppDatabase keeps it for
// good), in a folder of its own that outlives every test's home.
std::shared_ptr<Database> appDatabase() {
  // Static, so the folder lasts until the process ends and the database files outlive each test's
  // temporary home.
  static QTemporaryDir folder;
  if (!AppDatabase::database()) {
    // Points LOCALAPPDATA at the folder while the database is first opened.
    ScopedEnv localAppData("LOCALAPPDATA", folder.path().toUtf8());
    waitFor(AppDatabase::getDatabase());
  }
  return AppDatabase::database();
}

}  // namespace

void SyncTest::SetUp() {
  database_ = appDatabase();
  // The database is shared by every test in the process, so both tables are emptied before each
  // one.
  waitFor(database_->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection.prepare("DELETE FROM Clip").run();
      connection.prepare("DELETE FROM Folder").run();
    });
  }));
  startKit();
  preferences_ =
      std::make_unique<Preferences>(home_.path() + QStringLiteral("/sync/preferences.ini"));
  cloudSync_ = std::make_shared<CloudSyncSwitch>(app(), *preferences_);
  sync_ = SyncHelper::create(*app(), cloudSync_, database_);
  previousEntry_ = installSyncEntry(sync_->entry());
  // Restore runs while nobody is signed in yet, so the switch starts off before alice signs in.
  waitFor(cloudSync_->restore());
  uid_ = signInAndSync(QStringLiteral("alice"));
  // Created last, so the sign-in above is not among the captured lines.
  log_ = std::make_unique<LogCapture>();
}

void SyncTest::TearDown() {
  sync_->stopObserving();
  // Switching off waits for the switch's earlier stores, which a sign-in or
  // sign-out of the test has started, so that none is left half done.
  waitFor(cloudSync_->setEnabled(false));
  installSyncEntry(std::move(previousEntry_));
  // What the sync logged helps to see why a test failed.
  if (HasFailure() && log_)
    for (const LogCapture::Entry& entry : log_->entries())
      std::cerr << "  log: " << entry.line.toStdString() << '\n';
  log_.reset();
}

QString SyncTest::signInAndSync(const QString& sub) {
  const QString uid = signIn(sub).uid;
  // The switch hears of the new user on its own turn of the loop and turns
  // itself off then; switching on is retried until it has.
  EXPECT_TRUE(waitUntil([this] { return waitFor(cloudSync_->setEnabled(true)); }));
  return uid;
}

void SyncTest::setSync(bool on) {
  EXPECT_TRUE(waitFor(cloudSync_->setEnabled(on)));
}

std::optional<Clip> SyncTest::localClip(const QString& content) {
  return waitFor(clipRepo().getByContent(content));
}

std::optional<Folder> SyncTest::localFolder(qint64 id) {
  return waitFor(folderRepo().getById(id));
}

std::shared_ptr<int> SyncTest::countClipCommits() {
  auto count = std::make_shared<int>(0);
  // The subscription counts every commit that touches the Clip table.
  auto watch = std::make_shared<Subscription>(
      database_->onTablesChanged({QStringLiteral("Clip")}, [count] { ++*count; }));
  // The watch lives as long as the count.
  return std::shared_ptr<int>(count.get(), [count, watch](int*) {});
}

QString SyncTest::latestPath(const QString& key, const QString& uid) const {
  // An empty uid means the signed-in test user: key "k1" with uid_ "abc" gives
  // "users/abc/latest/k1".
  return QStringLiteral("users/") + (uid.isEmpty() ? uid_ : uid) + QStringLiteral("/latest/") + key;
}

void SyncTest::putCloudClip(const QString& key, const Clip& clip, const QString& uid) {
  emulator_->writeData(latestPath(key, uid), nodeJson(clip));
}

bool SyncTest::waitForCloudClip(const QString& key, const QJsonValue& value, const QString& uid) {
  return waitUntil([&] { return cloudClip(key, uid) == value; });
}

QJsonObject SyncTest::nodeJson(const Clip& clip) {
  QJsonObject node = QJsonDocument::fromJson(clip.toJson().toUtf8()).object();
  // erase returns the next entry, so the loop steps forward only when it keeps an entry:
  // {"content":"x","imageId":null} becomes {"content":"x"}.
  for (auto entry = node.begin(); entry != node.end();)
    entry = entry->isNull() ? node.erase(entry) : entry + 1;
  return node;
}

QJsonObject SyncTest::nodeJson(const Folder& folder) {
  return QJsonDocument::fromJson(folder.toJson().toUtf8()).object();
}

QStringList SyncTest::logLines(LogLevel level, const QString& prefix) const {
  QStringList lines;
  for (const QString& line : log_->lines(level))
    if (line.startsWith(prefix)) lines << line;
  return lines;
}

bool SyncTest::waitForLog(LogLevel level, const QString& prefix, int count) {
  // Passes once at least count lines match, not exactly count.
  return waitUntil([&] { return logLines(level, prefix).size() >= count; });
}

Clip textClip(const QString& content, qint64 timestamp) {
  // contentHash is the MD5 of the text, as the intake computes it.
  return Clip({.content = content,
               .favourite = false,
               .priority = 10,
               .state = 0,
               .timestamp = timestamp,
               .contentHash = generateMd5(content)});
}

Clip imageClip(const QString& imageId, qint64 timestamp) {
  // Unlike a text clip, the hash is the image id itself and the size is fixed at 64×48.
  return Clip({.content = QString(QStringLiteral("image:") + imageId),
               .favourite = false,
               .priority = 10,
               .state = 0,
               .timestamp = timestamp,
               .contentHash = imageId,
               .payloadType = Clip::kPayloadImage,
               .imageId = imageId,
               .imageWidth = 64,
               .imageHeight = 48});
}

void cacheImage(const QString& imageId, bool thumbnail) {
  const ImageLocalCache cache;
  // The original is always saved; the thumbnail only when asked for.
  waitFor(cache.save(imageId, ImageVariant::original, "full-size image " + imageId.toUtf8()));
  if (thumbnail)
    waitFor(cache.save(imageId, ImageVariant::thumbnail, "thumbnail " + imageId.toUtf8()));
}

}  // namespace quillet::test
