// SyncHelper: the cloud mirror of the local clip store.
//
// The local database is the store of record; the signed-in user's branch of
// the cloud database holds a copy of it, so that the user's devices share one
// history:
//
//   users/<uid>/latest/<clip key>     Clip::toMap() of each clip
//   users/<uid>/latest/<legacy key>   the same map, only while that node exists
//   users/<uid>/folders/<folder id>   Folder::toMap() of each folder
//
// The write side (sync_helper.cpp) sends local changes up: the store's hooks
// start insert() and update(), a local delete starts remove(); the folder tabs
// call updateFolder() and deleteFolder(). The read side (sync_observers.cpp)
// keeps live observers on the branch and brings the changes of other devices
// into the local store, through the remote-flagged writes that never come back
// up.
//
// One SyncHelper serves the running app: makeAppServices() builds it over the
// app's cloud app, cloud-sync switch, image service and local database, and
// AppServices hands it to the screens; its insert, update and remove are the
// store's sync entry (entry()). It holds the observers' state (generation,
// subscriptions, the per-clip and per-folder turns). The operations are its
// member functions under their own names ("delete" is remove(), a C++
// keyword), not a static facade over a hidden instance: every caller already
// holds the services, and a test or a second device builds its own helper
// over its own app, switch and store. The key rules need no state and stay
// static. It is always held by a shared_ptr
// (create()): an operation that runs on without anybody waiting keeps its
// helper, so a helper dropped meanwhile goes only when its work has ended.
//
// Everything runs on the event loop. Every operation and every observer
// belongs to the user who was signed in when it started, and checks after
// each wait that sync is still on for that user (observers: also that they
// have not been stopped since); once that fails it writes nothing more. No
// failure reaches a caller: each is logged through the app-wide logger and
// swallowed, and no cloud failure changes the local store.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/database/sync_entry.h"
#include "app/database/write_while_current.h"
#include "app/image/image_clip_sync_service.h"
#include "app/model/clip.h"
#include "app/model/folder.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "app/sync/event_turns.h"
#include "cloud/database.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

namespace cloud {
class App;
}

class CloudSyncSwitch;
class Database;

class SyncHelper : public std::enable_shared_from_this<SyncHelper> {
 public:
  // Over `cloudApp`'s authentication and database (null: nobody is ever
  // signed in and every cloud call fails), the switch `cloudSync` (which the
  // helper keeps, so work that runs on keeps it too), the images of `images`,
  // and the local `database` into which uploads write their cloud keys back
  // (null: an image clip whose images had to be uploaded is not synced).
  static std::shared_ptr<SyncHelper> create(cloud::App* cloudApp,
                                            std::shared_ptr<CloudSyncSwitch> cloudSync,
                                            ImageClipSyncService images,
                                            std::shared_ptr<Database> database);
  // The same with the images of `cloudApp`'s storage and this device's image
  // cache.
  static std::shared_ptr<SyncHelper> create(cloud::App& cloudApp,
                                            std::shared_ptr<CloudSyncSwitch> cloudSync,
                                            std::shared_ptr<Database> database);
  ~SyncHelper();
  SyncHelper(const SyncHelper&) = delete;
  SyncHelper& operator=(const SyncHelper&) = delete;

  // ---- keys and the sync condition -----------------------------------------

  // True while the cloud-sync switch is on and a user is signed in to the
  // cloud app. Reads only.
  bool shouldSync() const;

  // The id of the signed-in user now, or nullopt when nobody is signed in (or
  // there is no cloud app).
  std::optional<QString> currentUid() const;

  // The name of the clip's node: for an image clip the trimmed imageId, else
  // the trimmed contentHash, when not empty; otherwise (every text clip) the
  // MD5 of the untrimmed content when that is not empty; else nullopt, and
  // the clip is never synced.
  static std::optional<QString> clipKey(const Clip& clip);

  // The node under which older versions stored an image clip: the MD5 of the
  // content of an image clip with non-empty content, unless that equals
  // `key`. Nullopt for every other clip.
  static std::optional<QString> legacyImageKey(const Clip& clip, const QString& key);

  // ---- local changes to the cloud -------------------------------------------

  // Write a locally inserted or updated clip to its node (after uploading the
  // images of an image clip). Started by the store's hooks without waiting;
  // they end when the write has finished or failed.
  Task<void> insert(Clip clip);
  Task<void> update(Clip clip);

  // SyncHelper.delete: when sync is on, starts removing the clip's nodes and
  // returns at once. ("delete" is a C++ keyword.)
  void remove(Clip clip);

  // insert, update and remove as the store's sync entry (sync_entry.h), which
  // the start-up installs. The entry does not keep the helper: once it has
  // gone, the entry's calls do nothing.
  SyncEntry entry();

  // When sync is on, start setting or removing the folder's node and return
  // at once. The folder's clips are not touched.
  void updateFolder(Folder folder);
  void deleteFolder(Folder folder);

  // For the signed-in user, whether sync is on or not: deletes the user's
  // cloud images, then starts removing users/<uid> and calls onDone once that
  // removal has ended, however it ended: `deleted` is true when the images
  // and the node are both gone, false when either step failed (the node is
  // removed even when the images could not be, so that a later call can
  // finish the work). With nobody signed in it does nothing and onDone is
  // never called.
  Task<void> deleteUserData(std::function<void(bool deleted)> onDone);

  // A text clip as it is. An image clip with its images uploaded: the clip
  // itself when it already has both storage keys, else the local record as
  // it is after the upload, with the keys and byte sizes merged into it
  // (ClipDao::mergeCloudKeys: unguarded, without hooks). Nullopt when the
  // upload or the write-back failed (logged), the record was deleted or took
  // another image meanwhile, nobody is signed in, or sync stopped being on
  // for the user meanwhile.
  Task<std::optional<Clip>> prepareImageForCloud(Clip clip);

  // Sets the clip's node to clip.toMap(), then the legacy node to the same
  // map if it exists. Throws what the cloud throws.
  Task<void> writeClipToCloud(Clip clip, QString key);

  // Removes the clip's node and then its legacy node. Logs, never throws.
  Task<void> deleteClipFromCloud(Clip clip);

  // ---- cloud changes to the local store -------------------------------------

  // Ends every observer: raises the generation and cancels the six
  // subscriptions. Events already on their way are dropped by their
  // generation check, and a guarded write they had started rolls back.
  void stopObserving();

  // True while `generation` is still the observer generation, sync is on and
  // `uid` is still the signed-in user.
  bool isCurrentObserver(const QString& uid, quint64 generation) const;

  // Starts the clip observers on users/<uid>/latest (added and changed
  // ordered by "timestamp", removed unordered); every local write goes
  // through `clipRepo`. Nothing when sync is off.
  void observeRemoteDataChanged(ClipReop clipRepo);

  // Copies every cloud folder into the local store, then starts the folder
  // observers on users/<uid>/folders. Nothing when sync is off.
  Task<void> observeRemoteFolderChanged(FolderRepo folderRepo);

  // The copy of every cloud folder into the local store, for as long as
  // `isCurrent` holds. Only adds and overwrites. Logs its failure.
  Task<void> syncAllFolders(FolderRepo folderRepo, IsCurrent isCurrent);

  // True when there is a local clip and every field of it equals the remote
  // clip's (all but the id, which no clip carries).
  static bool hasSameClipData(const std::optional<Clip>& local, const Clip& remote);

  // An image clip that arrives under another node name than its key is moved
  // to its proper node instead of being stored: a transaction on that node
  // writes the clip's map when the node holds an older clip, or (for an added
  // event) no value. True when the event was consumed this way.
  Task<bool> promoteLegacyImageNode(cloud::DataSnapshot event, Clip clip, bool isAdded);

  // The observer generation now (for tests and diagnostics).
  quint64 observerGeneration() const { return observerGeneration_; }

 private:
  struct Observer;
  enum Change { kAdded, kChanged, kRemoved };
  struct ClipWriteTexts;
  struct ClipEventTexts;

  SyncHelper(cloud::App* cloudApp, std::shared_ptr<CloudSyncSwitch> cloudSync,
             ImageClipSyncService images, std::shared_ptr<Database> database);

  // The cloud database; a StateError without a cloud app.
  cloud::Database& cloudDatabase() const;
  // True while sync is on and `uid` is still the signed-in user: the test an
  // operation makes after each wait before it writes anything more.
  bool stillCurrent(const std::optional<QString>& uid) const;

  Task<void> writeClip(Clip clip, const ClipWriteTexts& texts);
  Task<void> writeFolder(Folder folder, bool remove);
  Task<void> removeUserBranch(QString uid, bool imagesDeleted, std::function<void(bool)> onDone);

  Task<void> storeRemoteClip(std::shared_ptr<ClipReop> store, Observer observer,
                             cloud::DataSnapshot event, const ClipEventTexts& texts);
  Task<void> removeRemoteClip(std::shared_ptr<ClipReop> store, Observer observer,
                              cloud::DataSnapshot event);
  Task<void> applyRemoteFolder(FolderRepo store, Observer observer, cloud::DataSnapshot event,
                               Change change);
  // A listener of one observer's events: `handle` runs for each event while
  // the helper lives.
  template <typename Handle>
  std::function<void(const cloud::DataSnapshot&)> eventHandler(Handle handle);

  cloud::App* const cloudApp_;
  const std::shared_ptr<CloudSyncSwitch> cloudSync_;
  const ImageClipSyncService images_;
  const std::shared_ptr<Database> database_;

  // The observer generation and the six subscriptions, each list in the
  // order added, changed, removed.
  quint64 observerGeneration_ = 0;
  std::array<Subscription, 3> clipSubscriptions_;
  std::array<Subscription, 3> folderSubscriptions_;
  // The turns of the clips (by content) and of the folders (by id).
  EventTurns clipTurns_;
  EventTurns folderTurns_;
};

}  // namespace quillet
