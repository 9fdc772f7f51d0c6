// The cloud sync against a fresh local emulator: a SyncHelper over the kit's
// cloud app signed in as one user with sync switched on, the app's local database
// (opened once per process and emptied for each test), and helpers to look at
// both sides.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

#include "app/database/database.h"
#include "app/model/clip.h"
#include "app/model/folder.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/util/logger.h"
#include "app/util/preferences.h"
#include "tests/cloud/kit_fixture.h"

// Readable values in test failures.
void PrintTo(const QJsonValue& value, std::ostream* out);
void PrintTo(const QJsonObject& value, std::ostream* out);
namespace quillet {
void PrintTo(const Clip& clip, std::ostream* out);
void PrintTo(const Folder& folder, std::ostream* out);
}  // namespace quillet

namespace quillet::test {

class SyncTest : public cloud::test::KitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Signs `sub` in through the kit and switches sync on for that user.
  QString signInAndSync(const QString& sub);
  void setSync(bool on);

  // The app's local database and the stores over it.
  std::shared_ptr<Database> database() const { return database_; }
  ClipReop clipRepo() const { return ClipReop(database_); }
  FolderRepo folderRepo() const { return FolderRepo(database_); }
  std::optional<Clip> localClip(const QString& content);
  std::optional<Folder> localFolder(qint64 id);
  // Counts the committed write transactions that changed clips from now on.
  std::shared_ptr<int> countClipCommits();

  // The cloud side, read and written past the code under test.
  QString latestPath(const QString& key, const QString& uid = {}) const;
  QJsonValue cloudNode(const QString& path) { return emulator_->readData(path); }
  QJsonValue cloudClip(const QString& key, const QString& uid = {}) {
    return cloudNode(latestPath(key, uid));
  }
  void putCloudClip(const QString& key, const Clip& clip, const QString& uid = {});
  bool waitForCloudClip(const QString& key, const QJsonValue& value, const QString& uid = {});

  // The JSON that the node of a clip or folder holds: its map without the
  // null entries, which the database does not keep.
  static QJsonObject nodeJson(const Clip& clip);
  static QJsonObject nodeJson(const Folder& folder);

  // Log lines of one level that start with `prefix`.
  QStringList logLines(LogLevel level, const QString& prefix) const;
  bool waitForLog(LogLevel level, const QString& prefix, int count = 1);

  QString uid_;
  std::unique_ptr<LogCapture> log_;

 private:
  std::shared_ptr<Database> database_;
  SyncEntry previousEntry_;

 protected:
  // The sync under test, over the kit's app, its own switch and preferences,
  // and the app's database; installed as the store's sync entry.
  std::unique_ptr<Preferences> preferences_;
  std::shared_ptr<CloudSyncSwitch> cloudSync_;
  std::shared_ptr<SyncHelper> sync_;
};

// A text clip as the clipboard intake makes one.
Clip textClip(const QString& content, qint64 timestamp);

// An image clip of the current intake: content "image:<id>".
Clip imageClip(const QString& imageId, qint64 timestamp);

// Puts small WebP files for the image into the local image cache; `thumbnail`
// false leaves the thumbnail out.
void cacheImage(const QString& imageId, bool thumbnail = true);

}  // namespace quillet::test
