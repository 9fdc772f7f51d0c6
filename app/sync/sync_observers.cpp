// The read side of SyncHelper: live observers on the signed-in user's branch
// that bring the changes of other devices into the local store.
//
// Staleness is the whole difficulty. Observers belong to one user and one
// observer generation, while their events, reads, transactions and local
// writes all complete later. So each handler tests the observer's currency on
// arrival and again after every wait, and writes only through the guarded
// writes of the stores, which roll back when the observer has gone stale by
// the time the write ends.
//
// Handlers are started per event and not waited for by the observer, so many
// may be in flight at once. Those of one clip (one content), and those of one
// folder, take turns in the order their events came: a handler reads the
// local record and then writes, and two such handlers of one clip interleaved
// could write an older state last. (A removal and the insert after it, say:
// the insert's handler finds the clip still there and skips, then the
// removal's delete lands, and the clip is lost here while the cloud keeps it.)
#include <QCborMap>

#include <array>
#include <memory>

#include "app/database/content_key.h"
#include "app/model/map_reading.h"
#include "app/sync/event_turns.h"
#include "app/sync/sync_helper.h"
#include "app/sync/sync_paths.h"
#include "app/util/logger.h"
#include "cloud/json.h"
#include "core/errors.h"

namespace quillet {

namespace {

// The value with its long texts cut, as a log line shows it.
QCborValue cutForLog(const QCborValue& value) {
  if (value.isString()) {
    const QString text = value.toString();
    return text.size() > 200 ? QCborValue(textForLog(text)) : value;
  }
  if (!value.isMap()) return value;
  QCborMap cut;
  const QCborMap map = value.toMap();
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    cut.insert(it.key(), cutForLog(it.value()));
  return cut;
}

QString jsonText(const QCborValue& value) {
  return QString::fromUtf8(cloud::toJson(cutForLog(value)));
}

// A clip's turn (EventTurns) is named by a hash of its content, so that a
// large clip's text is not held as a key: two texts with one hash only wait
// for each other.
QString turnKey(const Clip& clip) {
  return QString::number(contentKey(clip.contentUtf8().value_or(QByteArrayView(""))).value_or(0));
}

bool holdsMap(const cloud::DataSnapshot& event) {
  return event.exists() && event.value().isMap();
}

// An observer's error handler: the error is only logged; the subscription
// stays.
Stream<cloud::DataSnapshot>::ErrorHandler logErrorsAs(const char* text) {
  return [text](std::exception_ptr error) {
    appLogger().error(QLatin1String(text) + describeError(error));
  };
}

}  // namespace

// What one observer captured when it started. Its checks hold only while the
// helper lives.
struct SyncHelper::Observer {
  std::weak_ptr<const SyncHelper> helper;
  QString uid;
  quint64 generation;

  bool isCurrent() const {
    const std::shared_ptr<const SyncHelper> self = helper.lock();
    return self && self->isCurrentObserver(uid, generation);
  }
  IsCurrent check() const {
    return [observer = *this] { return observer.isCurrent(); };
  }
};

// The texts of the two clip handlers that share one procedure.
struct SyncHelper::ClipEventTexts {
  const char* event;
  const char* clip;
  const char* parseError;
  bool isAdded;
};

template <typename Handle>
std::function<void(const cloud::DataSnapshot&)> SyncHelper::eventHandler(Handle handle) {
  // The subscriptions belong to the helper: they must not keep it.
  return [helper = weak_from_this(), handle](const cloud::DataSnapshot& event) {
    if (const std::shared_ptr<SyncHelper> self = helper.lock()) detach(handle(*self, event));
  };
}

// The handlers below run on without anybody waiting for them; each holds its
// helper (`self`) from its start, which the eager Task runs at once.

// A clip node added or changed in the cloud, brought into the local store.
Task<void> SyncHelper::storeRemoteClip(std::shared_ptr<ClipReop> store, Observer observer,
                                       cloud::DataSnapshot event, const ClipEventTexts& texts) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  if (!observer.isCurrent()) co_return;
  appLogger().debug(
      [&]() -> QString { return QLatin1String(texts.event) + jsonText(event.value()); });
  if (!holdsMap(event)) co_return;
  try {
    const QCborMap map = event.value().toMap();
    if (!texts.isAdded)
      appLogger().debug([&]() -> QString { return QStringLiteral("value: ") + jsonText(map); });
    const Clip clip = Clip::fromMap(map);
    appLogger().debug([&]() -> QString { return QLatin1String(texts.clip) + clip.toString(); });
    const EventTurns::Turn turn = co_await clipTurns_.take(turnKey(clip));
    if (co_await promoteLegacyImageNode(event, clip, texts.isAdded)) co_return;
    if (!observer.isCurrent()) co_return;
    const std::optional<Clip> local = co_await store->getByContent(clip);
    if (!observer.isCurrent()) co_return;
    if (texts.isAdded && !local) {
      co_await store->insert(clip, {.insertFromRemote = true, .isCurrent = observer.check()});
    } else if (hasSameClipData(local, clip)) {
      appLogger().debug(QLatin1String(texts.clip) + QStringLiteral("the local clip is the same"));
    } else {
      // Without a local clip (a changed event) this stores it by its content.
      co_await store->update(clip, {.isCurrent = observer.check(), .updateFromRemote = true});
    }
  } catch (...) {
    appLogger().error(QLatin1String(texts.parseError) + describeError(std::current_exception()));
  }
}

// A clip node removed from the cloud: the local clip goes too, unless the
// node was only an older alias of a clip whose proper node lives on.
Task<void> SyncHelper::removeRemoteClip(std::shared_ptr<ClipReop> store, Observer observer,
                                        cloud::DataSnapshot event) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  if (!observer.isCurrent()) co_return;
  appLogger().debug([&]() -> QString {
    return QStringLiteral("onChildRemoved event: ") + jsonText(event.value());
  });
  if (!holdsMap(event)) co_return;
  try {
    const Clip clip = Clip::fromMap(event.value().toMap());
    appLogger().debug(
        [&]() -> QString { return QStringLiteral("onChildRemoved: ") + clip.toString(); });
    const EventTurns::Turn turn = co_await clipTurns_.take(turnKey(clip));
    const std::optional<QString> key = clipKey(clip);
    if (key && *key != event.key()) {
      const std::optional<QString> uid = currentUid();
      if (!uid) throw StateError(QStringLiteral("Nobody is signed in"));
      const cloud::DataSnapshot proper =
          co_await syncpaths::childNode(syncpaths::latest(cloudDatabase(), *uid), *key).get();
      if (proper.exists()) co_return;
    }
    if (!observer.isCurrent()) co_return;
    co_await store->remove(clip, {.deleteFromRemote = true, .isCurrent = observer.check()});
  } catch (...) {
    appLogger().error(QStringLiteral("onChildRemoved parse error: ") +
                      describeError(std::current_exception()));
  }
}

// A folder node added, changed or removed in the cloud, brought into the
// local store.
Task<void> SyncHelper::applyRemoteFolder(FolderRepo store, Observer observer,
                                         cloud::DataSnapshot event, Change change) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  static const char* const kFolderTexts[] = {
      "folder onChildAdded: ", "folder onChildChanged: ", "folder onChildRemoved: "};
  static const char* const kParseErrorTexts[] = {
      "folder onChildAdded parse error: ", "folder onChildChanged parse error: ",
      "folder onChildRemoved parse error: "};
  if (!observer.isCurrent() || !holdsMap(event)) co_return;
  try {
    // A removed node gives its last value.
    const Folder folder = Folder::fromMap(event.value().toMap());
    appLogger().debug(
        [&]() -> QString { return QLatin1String(kFolderTexts[change]) + folder.toString(); });
    const EventTurns::Turn turn = co_await folderTurns_.take(QString::number(folder.id()));
    switch (change) {
      case kAdded:
        co_await store.insert(folder, observer.check());
        break;
      case kChanged: {
        const std::optional<Folder> local = co_await store.getById(folder.id());
        if (!observer.isCurrent()) co_return;
        if (local && *local == folder) {
          appLogger().debug(QStringLiteral("folder onChildChanged: the local folder is the same"));
          co_return;
        }
        co_await store.update(folder, observer.check());
        break;
      }
      case kRemoved:
        // Clips that name the folder keep their folderId.
        co_await store.remove(folder.id(), observer.check());
        break;
    }
  } catch (...) {
    appLogger().error(QLatin1String(kParseErrorTexts[change]) +
                      describeError(std::current_exception()));
  }
}

void SyncHelper::stopObserving() {
  ++observerGeneration_;
  for (Subscription& subscription : clipSubscriptions_) subscription.cancel();
  for (Subscription& subscription : folderSubscriptions_) subscription.cancel();
}

bool SyncHelper::isCurrentObserver(const QString& uid, quint64 generation) const {
  return generation == observerGeneration_ && shouldSync() && currentUid() == uid;
}

void SyncHelper::observeRemoteDataChanged(ClipReop clipRepo) {
  static constexpr ClipEventTexts kAddedTexts{
      "onChildAdded event: ", "onChildAdded: ", "onChildAdded parse error: ", true};
  static constexpr ClipEventTexts kChangedTexts{
      "onChildChanged event: ", "onChildChanged: ", "onChildChanged parse error: ", false};
  if (!shouldSync()) return;
  for (Subscription& subscription : clipSubscriptions_) subscription.cancel();

  const Observer observer{weak_from_this(), *currentUid(), observerGeneration_};
  auto store = std::make_shared<ClipReop>(std::move(clipRepo));
  const cloud::DatabaseReference clips = syncpaths::latest(cloudDatabase(), observer.uid);
  appLogger().debug(QStringLiteral("observeRemoteDataChanged _clipRef: ") + clips.toString());

  const cloud::Query byTimestamp = clips.orderByChild(QStringLiteral("timestamp"));
  clipSubscriptions_[kAdded] = byTimestamp.onChildAdded().listen(
      eventHandler([store, observer](SyncHelper& self, const cloud::DataSnapshot& event) {
        return self.storeRemoteClip(store, observer, event, kAddedTexts);
      }),
      logErrorsAs("onChildAdded error: "));
  const cloud::Query changedByTimestamp = clips.orderByChild(QStringLiteral("timestamp"));
  clipSubscriptions_[kChanged] = changedByTimestamp.onChildChanged().listen(
      eventHandler([store, observer](SyncHelper& self, const cloud::DataSnapshot& event) {
        return self.storeRemoteClip(store, observer, event, kChangedTexts);
      }),
      logErrorsAs("onChildChanged error: "));
  clipSubscriptions_[kRemoved] = clips.onChildRemoved().listen(
      eventHandler([store, observer](SyncHelper& self, const cloud::DataSnapshot& event) {
        return self.removeRemoteClip(store, observer, event);
      }),
      logErrorsAs("onChildRemoved error: "));
}

Task<void> SyncHelper::observeRemoteFolderChanged(FolderRepo folderRepo) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  if (!shouldSync()) co_return;
  for (Subscription& subscription : folderSubscriptions_) subscription.cancel();

  const Observer observer{weak_from_this(), *currentUid(), observerGeneration_};
  co_await syncAllFolders(folderRepo, observer.check());
  if (!observer.isCurrent()) co_return;

  const cloud::DatabaseReference folders = syncpaths::folders(cloudDatabase(), observer.uid);
  auto handle = [this, folderRepo, observer](Change change) {
    return eventHandler(
        [folderRepo, observer, change](SyncHelper& helper, const cloud::DataSnapshot& event) {
          return helper.applyRemoteFolder(folderRepo, observer, event, change);
        });
  };
  folderSubscriptions_[kAdded] =
      folders.onChildAdded().listen(handle(kAdded), logErrorsAs("folder onChildAdded error: "));
  folderSubscriptions_[kChanged] = folders.onChildChanged().listen(
      handle(kChanged), logErrorsAs("folder onChildChanged error: "));
  folderSubscriptions_[kRemoved] = folders.onChildRemoved().listen(
      handle(kRemoved), logErrorsAs("folder onChildRemoved error: "));
}

Task<void> SyncHelper::syncAllFolders(FolderRepo folderRepo, IsCurrent isCurrent) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  if (!shouldSync()) co_return;
  try {
    const cloud::DataSnapshot snapshot =
        co_await syncpaths::folders(cloudDatabase(), *currentUid()).get();
    if (!holdsMap(snapshot)) co_return;
    developerLog(QStringLiteral("sync folders from firebase to local database"));
    const QCborMap folders = snapshot.value().toMap();
    for (auto entry = folders.cbegin(); entry != folders.cend(); ++entry) {
      if (!shouldSync() || !isCurrent()) break;
      const QCborValue value = entry.value();
      // Folders with small numeric ids come back from the database as an
      // array, which has a hole (null) for each missing id: no folder.
      if (value.isNull() || value.isUndefined()) continue;
      if (!value.isMap())
        throw TypeError(QStringLiteral("The folder \"%1\" is not a map: %2")
                            .arg(entry.key().toString(), jsonText(value)));
      co_await folderRepo.folderDao().insert(Folder::fromMap(value.toMap()), isCurrent);
    }
  } catch (...) {
    appLogger().error(QStringLiteral("Initial folder sync failed: ") +
                      errorWithTrace(std::current_exception()));
  }
}

bool SyncHelper::hasSameClipData(const std::optional<Clip>& local, const Clip& remote) {
  // Clip's equality compares every field; the id is the same in every clip.
  return local && *local == remote;
}

Task<bool> SyncHelper::promoteLegacyImageNode(cloud::DataSnapshot event, Clip clip, bool isAdded) {
  const std::shared_ptr<SyncHelper> self = shared_from_this();
  if (!clip.isImage()) co_return false;
  const std::optional<QString> key = clipKey(clip);
  if (!key || event.key() == *key) co_return false;

  const std::optional<QString> uid = currentUid();
  if (!uid) throw StateError(QStringLiteral("Nobody is signed in"));
  const cloud::DatabaseReference node =
      syncpaths::childNode(syncpaths::latest(cloudDatabase(), *uid), *key);
  const qint64 timestamp = clip.timestamp().value_or(0);
  const QCborMap map = clip.toMap();
  // The database may ask again with a newer value; each time decides afresh.
  auto decide = [helper = weak_from_this(), uid, timestamp, map,
                 isAdded](const QCborValue& current) {
    const std::shared_ptr<SyncHelper> self = helper.lock();
    if (!self || !self->stillCurrent(uid)) return cloud::TransactionDecision::abort();
    if (current.isMap()) {
      const qint64 stored =
          map_reading::readInteger(current.toMap().value(QStringLiteral("timestamp"))).value_or(0);
      return stored < timestamp ? cloud::TransactionDecision::set(map)
                                : cloud::TransactionDecision::abort();
    }
    if (!current.isNull() && !current.isUndefined()) return cloud::TransactionDecision::abort();
    return isAdded ? cloud::TransactionDecision::set(map) : cloud::TransactionDecision::abort();
  };
  co_await node.runTransaction(decide, false);
  co_return true;
}

}  // namespace quillet
