// The write side of SyncHelper: keys, the sync condition, and local changes
// sent to the cloud. The observers are in sync_observers.cpp.
#include "app/sync/sync_helper.h"

#include "app/database/clip_dao.h"
#include "app/image/image_processor.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_paths.h"
#include "app/util/logger.h"
#include "app/util/md5.h"
#include "cloud/app.h"
#include "cloud/auth.h"
#include "core/errors.h"

namespace quillet {

namespace {

// None for a missing or empty text. A text of spaces passes here, so callers that want blank text
// dropped go through trimmed().
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// Trims before the check, so "  " becomes none: a blank image id or hash then falls through to the
// next key.
std::optional<QString> trimmed(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return nonEmpty(text->trimmed());
}

}  // namespace

// What insert() and update() log.
struct SyncHelper::ClipWriteTexts {
  const char* succeeded;
  const char* failed;
  bool withClip;  // the insert line names the clip too
};

SyncHelper::SyncHelper(cloud::App* cloudApp, std::shared_ptr<CloudSyncSwitch> cloudSync,
                       ImageClipSyncService images, std::shared_ptr<Database> database)
    : cloudApp_(cloudApp),
      cloudSync_(std::move(cloudSync)),
      images_(std::move(images)),
      database_(std::move(database)) {}

SyncHelper::~SyncHelper() = default;

std::shared_ptr<SyncHelper> SyncHelper::create(cloud::App* cloudApp,
                                               std::shared_ptr<CloudSyncSwitch> cloudSync,
                                               ImageClipSyncService images,
                                               std::shared_ptr<Database> database) {
  // Always behind a shared_ptr, because the tasks below call shared_from_this() and entry() calls
  // weak_from_this().
  return std::shared_ptr<SyncHelper>(
      new SyncHelper(cloudApp, std::move(cloudSync), std::move(images), std::move(database)));
}

std::shared_ptr<SyncHelper> SyncHelper::create(cloud::App& cloudApp,
                                               std::shared_ptr<CloudSyncSwitch> cloudSync,
                                               std::shared_ptr<Database> database) {
  // With an app at hand, the image service is built over its storage, a new local cache and an
  // image processor.
  return create(&cloudApp, std::move(cloudSync),
                ImageClipSyncService(FirebaseImageStorage(cloudApp.storage()), ImageLocalCache(),
                                     ImageProcessor()),
                std::move(database));
}

cloud::Database& SyncHelper::cloudDatabase() const {
  // Every cloud write below calls this inside its try block, so a missing app ends up as a logged
  // failure.
  if (!cloudApp_) throw StateError(QStringLiteral("The cloud app has not been initialised"));
  return cloudApp_->database();
}

// A run passes the uid it started with. Sync being switched off, a sign-out or another user
// signing in makes this false, and the run stops.
bool SyncHelper::stillCurrent(const std::optional<QString>& uid) const {
  return shouldSync() && currentUid() == uid;
}

// The tasks below run on without anybody waiting for them; each holds its
// helper (`self`) from its start, which the eager Task runs at once.

Task<void> SyncHelper::writeClip(Clip clip, const ClipWriteTexts& texts) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  if (!shouldSync()) co_return;
  // The uid is taken before the upload, so stillCurrent() can tell whether the user changed while
  // it ran.
  const std::optional<QString> uid = currentUid();
  const std::optional<Clip> prepared = co_await prepareImageForCloud(std::move(clip));
  // None means an image whose upload failed or whose record is gone, or a run that is no longer
  // current.
  if (!prepared || !stillCurrent(uid)) co_return;
  const std::optional<QString> key = clipKey(*prepared);
  // A clip with no key (no usable image id or hash, and empty content) is never written.
  if (!key) co_return;
  try {
    co_await writeClipToCloud(*prepared, *key);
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
Task<void> SyncHelper::writeFolder(Folder folder, bool remove) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  if (!shouldSync()) co_return;
  const QString id = QString::number(folder.id());
  try {
    // The folder's node lies under the current user's folders branch and is keyed by its id as
    // decimal text.
    const cloud::DatabaseReference node =
        syncpaths::folders(cloudDatabase(), *currentUid()).child(id);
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

Task<void> SyncHelper::removeUserBranch(QString uid, bool imagesDeleted,
                                        std::function<void(bool)> onDone) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  bool removed = false;
  try {
    co_await syncpaths::user(cloudDatabase(), uid).remove();
    removed = true;
    appLogger().debug(QStringLiteral("remote db delete user data successfully"));
  } catch (...) {
    appLogger().debug(QStringLiteral("remote db delete user data failed, cause: ") +
                      describeError(std::current_exception()));
  }
  // onDone gets true only when both the images and the user's branch were deleted. It is called on
  // either outcome, and skipped only when it is empty.
  if (onDone) onDone(imagesDeleted && removed);
}

bool SyncHelper::shouldSync() const {
  // The user is read live as well as the switch, so a sign-out stops writes even before the switch
  // has turned off.
  return cloudSync_->state().value() && currentUid().has_value();
}

std::optional<QString> SyncHelper::currentUid() const {
  // No cloud app counts as nobody signed in, so shouldSync() is false and nothing is sent.
  if (!cloudApp_) return std::nullopt;
  const std::optional<cloud::User> user = cloudApp_->auth().currentUser();
  if (!user) return std::nullopt;
  return user->uid;
}

// Image clips are keyed by their trimmed image id, else their trimmed content hash; any other case
// uses the MD5 of the content. For example, an image with id " " and hash "h1" gets "h1", and a
// text clip "abc" gets generateMd5("abc").
std::optional<QString> SyncHelper::clipKey(const Clip& clip) {
  if (clip.isImage()) {
    if (auto key = trimmed(clip.imageId())) return key;
    if (auto key = trimmed(clip.contentHash())) return key;
  }
  if (const auto content = nonEmpty(clip.content())) return generateMd5(*content);
  return std::nullopt;
}

// The content-MD5 key of an image clip, given only when it differs from `key`, so that a node
// under that second key can be kept up to date or removed.
std::optional<QString> SyncHelper::legacyImageKey(const Clip& clip, const QString& key) {
  if (!clip.isImage()) return std::nullopt;
  const auto content = nonEmpty(clip.content());
  if (!content) return std::nullopt;
  QString legacy = generateMd5(*content);
  // Equal when the image had neither id nor hash: then there is only the one node.
  if (legacy == key) return std::nullopt;
  return legacy;
}

Task<void> SyncHelper::insert(Clip clip) {
  // Insert lines name the clip as well; update lines give only the key.
  static constexpr ClipWriteTexts kTexts{
      "remote db insert clip successfully, key: ", "remote db insert clip failed, cause: ", true};
  return writeClip(std::move(clip), kTexts);
}

Task<void> SyncHelper::update(Clip clip) {
  static constexpr ClipWriteTexts kTexts{
      "remote db update clip successfully, key: ", "remote db update clip failed, cause: ", false};
  return writeClip(std::move(clip), kTexts);
}

void SyncHelper::remove(Clip clip) {
  // Checked before anything starts, so with sync off no task is detached at all.
  if (shouldSync()) detach(deleteClipFromCloud(std::move(clip)));
}

namespace {

// A write of the entry: nothing once the helper has gone.
Task<void> writeWhileAlive(std::weak_ptr<SyncHelper> helper, Task<void> (SyncHelper::*write)(Clip),
                           Clip clip) {
  // The write does nothing once the helper has gone, so the installed entry may outlive it.
  if (const std::shared_ptr<SyncHelper> self = helper.lock())
    co_await (self.get()->*write)(std::move(clip));
}

}  // namespace

SyncEntry SyncHelper::entry() {
  // The three callables hold only a weak pointer, so installing the entry does not keep the helper
  // alive.
  const std::weak_ptr<SyncHelper> helper = weak_from_this();
  return SyncEntry{
      [helper](Clip clip) { return writeWhileAlive(helper, &SyncHelper::insert, std::move(clip)); },
      [helper](Clip clip) { return writeWhileAlive(helper, &SyncHelper::update, std::move(clip)); },
      [helper](Clip clip) {
        if (const std::shared_ptr<SyncHelper> self = helper.lock()) self->remove(std::move(clip));
      }};
}

void SyncHelper::updateFolder(Folder folder) {
  if (shouldSync()) detach(writeFolder(std::move(folder), false));
}

void SyncHelper::deleteFolder(Folder folder) {
  if (shouldSync()) detach(writeFolder(std::move(folder), true));
}

Task<void> SyncHelper::deleteUserData(std::function<void(bool deleted)> onDone) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  const std::optional<QString> uid = currentUid();
  // With nobody signed in, nothing is deleted and onDone is never called.
  if (!uid || uid->isEmpty()) co_return;
  bool imagesDeleted = false;
  try {
    co_await images_.deleteOwnerContent(*uid);
    imagesDeleted = true;
  } catch (...) {
    // A failed image deletion does not stop the branch removal; it only makes onDone get false.
    appLogger().error(QStringLiteral("remote image deletion failed: ") +
                      errorWithTrace(std::current_exception()));
  }
  // Detached: this task ends before the branch removal does, and onDone reports the outcome later.
  detach(removeUserBranch(*uid, imagesDeleted, std::move(onDone)));
}

Task<std::optional<Clip>> SyncHelper::prepareImageForCloud(Clip clip) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  // Clips that are not images need no upload and go on unchanged.
  if (!clip.isImage()) co_return clip;
  const std::optional<QString> uid = currentUid();
  if (!uid || uid->isEmpty()) {
    appLogger().warning(
        QStringLiteral("Image clip not synced: nobody is signed in to upload its images"));
    co_return std::nullopt;
  }
  try {
    Clip uploaded = co_await images_.ensureUploaded(clip, *uid);
    // If sync was switched off or the user changed during the upload, the metadata is not written.
    if (!stillCurrent(uid)) co_return std::nullopt;
    // ensureUploaded gives the clip unchanged unless it uploaded; then the
    // copy carries the new keys and sizes, which the local record gets before
    // the node is written, so that the node's echo matches it. Only the keys
    // and sizes: the record may have changed during the upload (moved to the
    // recycle bin, deleted), and the node carries it as it is now.
    if (uploaded == clip) co_return uploaded;
    if (!database_) throw StateError(QStringLiteral("The local database is not open"));
    // None means the record no longer exists; otherwise the record as it is now, carrying the
    // uploaded keys.
    std::optional<Clip> current = co_await ClipDao(database_).mergeCloudKeys(uploaded);
    if (!current)
      appLogger().debug(
          QStringLiteral("Image clip not synced: it was removed while its images "
                         "were uploaded"));
    co_return current;
  } catch (...) {
    // A failure of either the upload or the merge ends here, and the clip is then not written.
    appLogger().error(QStringLiteral("Image upload failed; metadata will not be synced: ") +
                      errorWithTrace(std::current_exception()));
  }
  co_return std::nullopt;
}

Task<void> SyncHelper::writeClipToCloud(Clip clip, QString key) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  const std::optional<QString> uid = currentUid();
  // The upload may have taken a while; a sign-out since writeClip's check fails the write, and
  // writeClip logs that.
  if (!uid) throw StateError(QStringLiteral("Nobody is signed in"));
  const cloud::DatabaseReference latest = syncpaths::latest(cloudDatabase(), *uid);
  const QCborMap map = clip.toMap();
  // The main node is written first; the legacy node is touched only afterwards, and only while the
  // same user still syncs.
  co_await syncpaths::childNode(latest, key).set(map);
  const std::optional<QString> legacy = legacyImageKey(clip, key);
  if (!legacy || !stillCurrent(uid)) co_return;
  const cloud::DatabaseReference legacyNode = syncpaths::childNode(latest, *legacy);
  const cloud::DataSnapshot existing = co_await legacyNode.get();
  // A legacy node is kept up to date while it exists, never made.
  if (existing.exists() && stillCurrent(uid)) co_await legacyNode.set(map);
}

Task<void> SyncHelper::deleteClipFromCloud(Clip clip) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  // A delete uses the same key rule as a write, so it removes the node that insert() wrote.
  const std::optional<QString> key = clipKey(clip);
  if (!key) co_return;
  const std::optional<QString> uid = currentUid();
  try {
    if (!uid) throw StateError(QStringLiteral("Nobody is signed in"));
    const cloud::DatabaseReference latest = syncpaths::latest(cloudDatabase(), *uid);
    co_await syncpaths::childNode(latest, *key).remove();
    // The main node is already removed even if sync stopped meanwhile; then only the legacy
    // removal and the success line are skipped.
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
