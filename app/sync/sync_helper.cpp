// The write side of SyncHelper: keys, the sync condition, and local changes
// sent to the cloud. The observers are in sync_observers.cpp.
#include "app/sync/sync_helper.h"

#include "app/database/app_database.h"
#include "app/database/clip_dao.h"
#include "app/image/image_processor.h"
#include "app/image/image_services.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_paths.h"
#include "app/util/logger.h"
#include "app/util/md5.h"
#include "cloud/app.h"
#include "cloud/auth.h"
#include "core/errors.h"

namespace quillet {

namespace {

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> trimmed(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return nonEmpty(text->trimmed());
}

// True while sync is on and `uid` is still the signed-in user: the test an
// operation makes after each wait before it writes anything more.
bool stillCurrent(const std::optional<QString>& uid) {
  return SyncHelper::shouldSync() && SyncHelper::currentUid() == uid;
}

// What insert() and update() log.
struct ClipWriteTexts {
  const char* succeeded;
  const char* failed;
  bool withClip;  // the insert line names the clip too
};
constexpr ClipWriteTexts kInsertTexts{
    "remote db insert clip successfully, key: ", "remote db insert clip failed, cause: ", true};
constexpr ClipWriteTexts kUpdateTexts{
    "remote db update clip successfully, key: ", "remote db update clip failed, cause: ", false};

Task<void> writeClip(Clip clip, ClipWriteTexts texts) {
  if (!SyncHelper::shouldSync()) co_return;
  const std::optional<QString> uid = SyncHelper::currentUid();
  const std::optional<Clip> prepared = co_await SyncHelper::prepareImageForCloud(std::move(clip));
  if (!prepared || !stillCurrent(uid)) co_return;
  const std::optional<QString> key = SyncHelper::clipKey(*prepared);
  if (!key) co_return;
  try {
    co_await SyncHelper::writeClipToCloud(*prepared, *key);
  } catch (...) {
    appLogger().debug(QLatin1String(texts.failed) + describeError(std::current_exception()));
    co_return;
  }
  appLogger().debug([&]() -> QString {
    QString line = QLatin1String(texts.succeeded) + *key;
    if (texts.withClip) line += QStringLiteral(", clip: ") + prepared->toString();
    return line;
  });
}

// A folder's node set or removed without anybody waiting; the outcome is only
// logged.
Task<void> writeFolder(Folder folder, bool remove) {
  if (!SyncHelper::shouldSync()) co_return;
  const QString id = QString::number(folder.id());
  try {
    const cloud::DatabaseReference node = syncpaths::folders(*SyncHelper::currentUid()).child(id);
    if (remove)
      co_await node.remove();
    else
      co_await node.set(folder.toMap());
  } catch (...) {
    appLogger().debug((remove ? QStringLiteral("remote db delete folder failed, cause: ")
                              : QStringLiteral("remote db update folder failed, cause: ")) +
                      describeError(std::current_exception()));
    co_return;
  }
  appLogger().debug((remove ? QStringLiteral("remote db delete folder successfully, id: ")
                            : QStringLiteral("remote db update folder successfully, id: ")) +
                    id);
}

Task<void> removeUserBranch(QString uid, bool imagesDeleted, std::function<void(bool)> onDone) {
  bool removed = false;
  try {
    co_await syncpaths::user(uid).remove();
    removed = true;
    appLogger().debug(QStringLiteral("remote db delete user data successfully"));
  } catch (...) {
    appLogger().debug(QStringLiteral("remote db delete user data failed, cause: ") +
                      describeError(std::current_exception()));
  }
  if (onDone) onDone(imagesDeleted && removed);
}

}  // namespace

bool SyncHelper::shouldSync() {
  return syncWithCloudState().value() && currentUid().has_value();
}

std::optional<QString> SyncHelper::currentUid() {
  cloud::App* app = cloud::App::defaultApp();
  if (!app) return std::nullopt;
  const std::optional<cloud::User> user = app->auth().currentUser();
  if (!user) return std::nullopt;
  return user->uid;
}

std::optional<QString> SyncHelper::clipKey(const Clip& clip) {
  if (clip.isImage()) {
    if (auto key = trimmed(clip.imageId())) return key;
    if (auto key = trimmed(clip.contentHash())) return key;
  }
  if (const auto content = nonEmpty(clip.content())) return generateMd5(*content);
  return std::nullopt;
}

std::optional<QString> SyncHelper::legacyImageKey(const Clip& clip, const QString& key) {
  if (!clip.isImage()) return std::nullopt;
  const auto content = nonEmpty(clip.content());
  if (!content) return std::nullopt;
  QString legacy = generateMd5(*content);
  if (legacy == key) return std::nullopt;
  return legacy;
}

Task<void> SyncHelper::insert(Clip clip) {
  return writeClip(std::move(clip), kInsertTexts);
}

Task<void> SyncHelper::update(Clip clip) {
  return writeClip(std::move(clip), kUpdateTexts);
}

void SyncHelper::remove(Clip clip) {
  if (shouldSync()) detach(deleteClipFromCloud(std::move(clip)));
}

SyncEntry SyncHelper::entry() {
  return SyncEntry{insert, update, remove};
}

void SyncHelper::updateFolder(Folder folder) {
  if (shouldSync()) detach(writeFolder(std::move(folder), false));
}

void SyncHelper::deleteFolder(Folder folder) {
  if (shouldSync()) detach(writeFolder(std::move(folder), true));
}

Task<void> SyncHelper::deleteUserData(std::function<void(bool deleted)> onDone) {
  const std::optional<QString> uid = currentUid();
  if (!uid || uid->isEmpty()) co_return;
  bool imagesDeleted = false;
  try {
    co_await ImageServices::sync().deleteOwnerContent(*uid);
    imagesDeleted = true;
  } catch (...) {
    appLogger().error(QStringLiteral("remote image deletion failed: ") +
                      errorWithTrace(std::current_exception()));
  }
  detach(removeUserBranch(*uid, imagesDeleted, std::move(onDone)));
}

Task<std::optional<Clip>> SyncHelper::prepareImageForCloud(Clip clip) {
  if (!clip.isImage()) co_return clip;
  const std::optional<QString> uid = currentUid();
  if (!uid || uid->isEmpty()) {
    appLogger().warning(
        QStringLiteral("Image clip not synced: nobody is signed in to upload its images"));
    co_return std::nullopt;
  }
  try {
    const ImageClipSyncService service(ImageServices::storage(), ImageServices::cache(),
                                       ImageProcessor());
    Clip uploaded = co_await service.ensureUploaded(clip, *uid);
    if (!stillCurrent(uid)) co_return std::nullopt;
    // ensureUploaded gives the clip unchanged unless it uploaded; then the
    // copy carries the new keys and sizes, which the local record gets before
    // the node is written, so that the node's echo matches it. Only the keys
    // and sizes: the record may have changed during the upload (moved to the
    // recycle bin, deleted), and the node carries it as it is now.
    if (uploaded == clip) co_return uploaded;
    std::shared_ptr<Database> database = AppDatabase::database();
    if (!database) throw StateError(QStringLiteral("The local database is not open"));
    std::optional<Clip> current = co_await ClipDao(std::move(database)).mergeCloudKeys(uploaded);
    if (!current)
      appLogger().debug(QStringLiteral("Image clip not synced: it was removed while its images "
                                       "were uploaded"));
    co_return current;
  } catch (...) {
    appLogger().error(QStringLiteral("Image upload failed; metadata will not be synced: ") +
                      errorWithTrace(std::current_exception()));
  }
  co_return std::nullopt;
}

Task<void> SyncHelper::writeClipToCloud(Clip clip, QString key) {
  const std::optional<QString> uid = currentUid();
  if (!uid) throw StateError(QStringLiteral("Nobody is signed in"));
  const cloud::DatabaseReference latest = syncpaths::latest(*uid);
  const QCborMap map = clip.toMap();
  co_await syncpaths::childNode(latest, key).set(map);
  const std::optional<QString> legacy = legacyImageKey(clip, key);
  if (!legacy || !stillCurrent(uid)) co_return;
  const cloud::DatabaseReference legacyNode = syncpaths::childNode(latest, *legacy);
  const cloud::DataSnapshot existing = co_await legacyNode.get();
  // A legacy node is kept up to date while it exists, never made.
  if (existing.exists() && stillCurrent(uid)) co_await legacyNode.set(map);
}

Task<void> SyncHelper::deleteClipFromCloud(Clip clip) {
  const std::optional<QString> key = clipKey(clip);
  if (!key) co_return;
  const std::optional<QString> uid = currentUid();
  try {
    if (!uid) throw StateError(QStringLiteral("Nobody is signed in"));
    const cloud::DatabaseReference latest = syncpaths::latest(*uid);
    co_await syncpaths::childNode(latest, *key).remove();
    if (!stillCurrent(uid)) co_return;
    if (const auto legacy = legacyImageKey(clip, *key))
      co_await syncpaths::childNode(latest, *legacy).remove();
    appLogger().debug(QStringLiteral("remote db delete clip successfully, key: ") + *key);
  } catch (...) {
    appLogger().debug(QStringLiteral("remote db delete clip failed, cause: ") +
                      describeError(std::current_exception()));
  }
}

}  // namespace quillet
