// Cloud changes reaching the local store through the observers, against the
// emulator over real sockets.
#include <QJsonObject>

#include <gtest/gtest.h>

#include "app/database/sync_entry.h"
#include "app/sync/sync_helper.h"
#include "app/util/md5.h"
#include "core/wait.h"
#include "tests/app/sync/sync_fixture.h"

namespace quillet::test {
namespace {

// kImageId is a 32-character image id. kLegacyKey is the older node name for that image: the MD5
// of the clip's content string, the same value legacyImageKey returns.
const QString kImageId = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
const QString kLegacyKey = generateMd5(QString(u"image:" + kImageId));

// Adds clip-observing helpers to SyncTest, which supplies the emulator, sync_, uid_, the log
// capture and the repositories used below.
class SyncObserverTest : public SyncTest {
 protected:
  // Starts listening on users/<uid>/latest, the path the first test finds in the observer's debug
  // line.
  void observeClips() { sync_->observeRemoteDataChanged(clipRepo()); }
  // Polls until the local record with this content equals clip. Passing std::nullopt waits until
  // no record with that content remains.
  bool waitForLocal(const QString& content, const std::optional<Clip>& clip) {
    return waitUntil([&] { return localClip(content) == clip; });
  }
  QString folderPath(const QString& id) const {
    return QStringLiteral("users/") + uid_ + QStringLiteral("/folders/") + id;
  }
};

TEST_F(SyncObserverTest, ExistingAndNewCloudClipsAreStoredLocallyWithoutGoingBackUp) {
  const Clip first = textClip(QStringLiteral("first"), 100);
  // The second clip carries folder 4, to show that fields other than the defaults survive the trip
  // into the local store.
  const Clip second = textClip(QStringLiteral("second"), 200).copyWith({.folderId = 4});
  putCloudClip(generateMd5(u"first"), first);
  putCloudClip(generateMd5(u"second"), second);
  // The commit counter starts before observing, so it counts only the observer's writes: one per
  // cloud clip, three in all.
  auto commits = countClipCommits();
  observeClips();
  ASSERT_TRUE(waitForLocal(QStringLiteral("first"), first));
  ASSERT_TRUE(waitForLocal(QStringLiteral("second"), second));

  // A node written meanwhile, of a map with only three keys and a real
  // number as timestamp.
  emulator_->writeData(latestPath(QStringLiteral("third")),
                       QJsonObject{{QStringLiteral("content"), QStringLiteral("third")},
                                   {QStringLiteral("state"), 0},
                                   {QStringLiteral("timestamp"), 300.7}});
  // A missing priority takes the default 10, and the timestamp 300.7 is stored as 300 with its
  // fraction dropped.
  ASSERT_TRUE(waitForLocal(
      QStringLiteral("third"),
      Clip({.content = QStringLiteral("third"), .priority = 10, .state = 0, .timestamp = 300})));
  // A commit is told on the loop after readers can see it.
  ASSERT_TRUE(waitUntil([&] { return *commits >= 3; }));
  EXPECT_EQ(*commits, 3);
  // The cloud node still has only its three keys. Any write back up would have replaced it with
  // the full clip map.
  EXPECT_EQ(cloudClip(QStringLiteral("third")).toObject().size(), 3);  // nothing came back up
  // No "remote db" line means no write to the cloud was attempted for clips that came from it.
  EXPECT_TRUE(logLines(LogLevel::kDebug, QStringLiteral("remote db")).isEmpty());
  EXPECT_EQ(
      logLines(LogLevel::kDebug, QStringLiteral("observeRemoteDataChanged _clipRef: ")),
      QStringList{QStringLiteral("observeRemoteDataChanged _clipRef: ") + emulator_->baseUrl() +
                  QStringLiteral("/users/") + uid_ + QStringLiteral("/latest")});
  // Each of the three cloud clips logs exactly one raw event line and one parsed line.
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("onChildAdded event: {")).size(), 3);
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("onChildAdded: ")).size(), 3);
}

TEST_F(SyncObserverTest, TheEchoOfTheAppsOwnWriteWritesNothingLocally) {
  observeClips();
  // Waiting for the observer's start line first makes sure the insert's echo is heard by a running
  // observer.
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("observeRemoteDataChanged")));
  // The counter starts after observing, so the one commit is the app's own insert. The echo that
  // follows finds an equal local clip and writes nothing.
  auto commits = countClipCommits();
  const Clip clip = textClip(QStringLiteral("mine"), 500);
  waitFor(clipRepo().insert(clip));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("onChildAdded: Clip(content: mine")));
  ASSERT_TRUE(
      waitForLog(LogLevel::kDebug, QStringLiteral("onChildAdded: the local clip is the same")));
  EXPECT_EQ(*commits, 1);

  // The same for an image clip whose keys were written back before its node.
  cacheImage(kImageId);
  waitFor(clipRepo().insert(imageClip(kImageId, 600)));
  ASSERT_TRUE(
      waitForLog(LogLevel::kDebug, QStringLiteral("onChildAdded: the local clip is the same"), 2));
  // The three commits are the text insert, the image insert and the image's key write-back. None
  // comes from the echoes.
  EXPECT_EQ(*commits, 3);  // the insert and the write-back
  EXPECT_TRUE(log_->lines(LogLevel::kError).isEmpty());
}

TEST_F(SyncObserverTest, ChangedAndRemovedNodesReachTheLocalStore) {
  const Clip clip = textClip(QStringLiteral("changing"), 100);
  const QString key = generateMd5(u"changing");
  putCloudClip(key, clip);
  observeClips();
  ASSERT_TRUE(waitForLocal(QStringLiteral("changing"), clip));

  const Clip pinned = clip.copyWith({.priority = 1, .title = QStringLiteral("t")});
  putCloudClip(key, pinned);
  ASSERT_TRUE(waitForLocal(QStringLiteral("changing"), pinned));
  // The single change produced exactly one "value: " line.
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("value: ")).size(), 1);

  // A changed node whose clip is not stored here stores it.
  waitFor(clipRepo().remove(pinned, {.deleteFromRemote = true}));
  const Clip recycled = pinned.copyWith({.state = 1});
  putCloudClip(key, recycled);
  ASSERT_TRUE(waitForLocal(QStringLiteral("changing"), recycled));

  // Writing null removes the node, and the removal event deletes the local clip.
  emulator_->writeData(latestPath(key), QJsonValue());
  ASSERT_TRUE(waitForLocal(QStringLiteral("changing"), std::nullopt));
  EXPECT_EQ(
      logLines(LogLevel::kDebug, QStringLiteral("onChildRemoved: Clip(content: changing")).size(),
      1);
  // None of the cloud-driven changes in this test sent anything back up.
  EXPECT_TRUE(logLines(LogLevel::kDebug, QStringLiteral("remote db")).isEmpty());
}

TEST_F(SyncObserverTest, NodesThatAreNoClipMapsAreLoggedAndDropped) {
  observeClips();
  // Three malformed writes follow: a node holding a plain string, a map whose content is a number,
  // and a change giving state the real number 1.5.
  emulator_->writeData(latestPath(QStringLiteral("text")), QStringLiteral("not a map"));
  emulator_->writeData(latestPath(QStringLiteral("bad")),
                       QJsonObject{{QStringLiteral("content"), 5}});
  ASSERT_TRUE(
      waitForLog(LogLevel::kError, QStringLiteral("onChildAdded parse error: TypeError: ")));
  emulator_->writeData(latestPath(QStringLiteral("bad")),
                       QJsonObject{{QStringLiteral("content"), QStringLiteral("ok")},
                                   {QStringLiteral("state"), 1.5}});
  ASSERT_TRUE(
      waitForLog(LogLevel::kError, QStringLiteral("onChildChanged parse error: TypeError: ")));
  // The removal event carries the node's last value, the one with state 1.5, so parsing fails in
  // the removal handler as well.
  emulator_->writeData(latestPath(QStringLiteral("bad")), QJsonValue());
  ASSERT_TRUE(
      waitForLog(LogLevel::kError, QStringLiteral("onChildRemoved parse error: TypeError: ")));
  // The observers go on.
  const Clip clip = textClip(QStringLiteral("after"), 1);
  // A valid clip written after the errors still arrives, which shows that a parse failure does not
  // end the observers.
  putCloudClip(generateMd5(u"after"), clip);
  ASSERT_TRUE(waitForLocal(QStringLiteral("after"), clip));
  // The string node is still logged as a raw event, with its value quoted.
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("onChildAdded event: \"not a map\"")).size(),
            1);
  // Across the four malformed events exactly three error lines are expected.
  EXPECT_EQ(log_->lines(LogLevel::kError).size(), 3);
}

TEST_F(SyncObserverTest, AGuardedWriteOfAStoppedObserverWritesNothing) {
  // Hold the database's writer inside a write of our own, so that the
  // observer's insert waits in line; stop the observers before it runs.
  Completer<void> release;
  // This transaction keeps the database's writer busy until release completes. The observer's
  // insert therefore has to wait in line behind it.
  Task<void> holder =
      database()->writeTxn([&](WriteTransaction&) -> Task<void> { co_await release.task(); });
  auto commits = countClipCommits();
  observeClips();
  const Clip clip = textClip(QStringLiteral("stopped"), 1);
  putCloudClip(generateMd5(u"stopped"), clip);
  // The developer line shows the observer's insert has been requested and is queued. Only then are
  // the observers stopped.
  ASSERT_TRUE(waitUntil([&] {
    return !log_->developerLines()
                .filter(QStringLiteral("dao insert clip: Clip(content: stopped"))
                .isEmpty();
  }));
  sync_->stopObserving();
  release.complete();
  waitFor(std::move(holder));
  // A later write through the same queue has run once the insert has.
  waitFor(clipRepo().insert(textClip(QStringLiteral("barrier"), 2), {.insertFromRemote = true}));
  EXPECT_EQ(localClip(QStringLiteral("stopped")), std::nullopt);
  // The only counted commit is the barrier's: the stopped observer's guarded insert wrote nothing.
  EXPECT_EQ(*commits, 1);

  // New observers bring it in.
  observeClips();
  // Fresh observers receive the existing node again as an added event and store it.
  EXPECT_TRUE(waitForLocal(QStringLiteral("stopped"), clip));
}

TEST_F(SyncObserverTest, ObserversAreCurrentForTheirGenerationUserAndSwitch) {
  observeClips();
  const quint64 generation = sync_->observerGeneration();
  // An observer is current only for the uid and generation it was started with.
  EXPECT_TRUE(sync_->isCurrentObserver(uid_, generation));
  EXPECT_FALSE(sync_->isCurrentObserver(uid_, generation + 1));
  EXPECT_FALSE(sync_->isCurrentObserver(QStringLiteral("other"), generation));

  // Switched off: an event that reaches the observer ends at its first test,
  // before even its event line. The test's own listener on the same node
  // hears each event after the observer's.
  cloud::test::EventLog heard;
  // This listener is registered after the app's observer on the same query, so its events come
  // after the observer's. Once it has heard one event, the observer has already handled that
  // event.
  heard.listen(app()
                   ->database()
                   .ref(QStringLiteral("users/") + uid_ + QStringLiteral("/latest"))
                   .orderByChild(QStringLiteral("timestamp"))
                   .onChildAdded());
  setSync(false);
  // Turning sync off makes the observer stale without changing its generation, and turning it back
  // on restores it.
  EXPECT_FALSE(sync_->isCurrentObserver(uid_, generation));
  putCloudClip(generateMd5(u"off"), textClip(QStringLiteral("off"), 1));
  ASSERT_TRUE(heard.waitForCount(1));
  // No onChildAdded line at all shows the event was dropped at the first check, before it was even
  // logged.
  EXPECT_TRUE(logLines(LogLevel::kDebug, QStringLiteral("onChildAdded")).isEmpty());
  setSync(true);
  EXPECT_TRUE(sync_->isCurrentObserver(uid_, generation));
  const QString alice = uid_;
  // After another user signs in, observers started for the first user are no longer current. The
  // clip written while sync was off was never stored.
  signInAndSync(QStringLiteral("bob"));
  EXPECT_FALSE(sync_->isCurrentObserver(alice, generation));
  EXPECT_EQ(localClip(QStringLiteral("off")), std::nullopt);
}

TEST_F(SyncObserverTest, ALegacyImageNodeIsPromotedByTimestamp) {
  // Node X at 50; the older-named node arrives with 100: X takes its map,
  // and the local clip comes through X.
  const Clip atX = imageClip(kImageId, 50);
  const Clip legacy = imageClip(kImageId, 100).copyWith({.title = QStringLiteral("legacy")});
  putCloudClip(kImageId, atX);
  putCloudClip(kLegacyKey, legacy);
  observeClips();
  ASSERT_TRUE(waitForCloudClip(kImageId, nodeJson(legacy)));
  ASSERT_TRUE(waitForLocal(legacy.content().value(), legacy));
  // Promotion copies the map and leaves the legacy node as it was.
  EXPECT_EQ(cloudClip(kLegacyKey), nodeJson(legacy));

  // A change of the older-named node that is newer moves on to X as well.
  const Clip changed = legacy.copyWith({.timestamp = 200, .title = QStringLiteral("changed")});
  putCloudClip(kLegacyKey, changed);
  ASSERT_TRUE(waitForCloudClip(kImageId, nodeJson(changed)));
  ASSERT_TRUE(waitForLocal(legacy.content().value(), changed));
  EXPECT_TRUE(log_->lines(LogLevel::kError).isEmpty());
}

TEST_F(SyncObserverTest, PromotionDecidesOnWhatTheProperNodeHolds) {
  const Clip arriving = imageClip(kImageId, 100).copyWith({.title = QStringLiteral("arriving")});
  // promoteLegacyImageNode is called directly with an event for the legacy key. A true result
  // means the event was consumed by promotion.
  const cloud::DataSnapshot event(kLegacyKey, arriving.toMap());
  const QJsonValue none(QJsonValue::Null);
  struct Case {
    const char* name;
    bool isAdded;
    QJsonValue atX;
    QJsonValue expectedX;
  };
  // An added event fills a missing X; a changed event leaves a missing X missing. X is replaced
  // when its timestamp is lower (99 against 100) or absent. X is kept when its timestamp is equal
  // (100) or higher (101), or when it is not a map.
  const Case cases[] = {
      {"added, X missing", true, none, nodeJson(arriving)},
      {"changed, X missing", false, none, none},
      {"added, X older", true, nodeJson(imageClip(kImageId, 99)), nodeJson(arriving)},
      {"changed, X older", false, nodeJson(imageClip(kImageId, 99)), nodeJson(arriving)},
      {"X without timestamp", false, QJsonObject{{QStringLiteral("title"), 1}}, nodeJson(arriving)},
      {"X as new", true, nodeJson(imageClip(kImageId, 100)), nodeJson(imageClip(kImageId, 100))},
      {"X newer", true, nodeJson(imageClip(kImageId, 101)), nodeJson(imageClip(kImageId, 101))},
      {"X not a map", true, QStringLiteral("text"), QStringLiteral("text")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator_->writeData(latestPath(kImageId), c.atX);
    EXPECT_TRUE(waitFor(sync_->promoteLegacyImageNode(event, arriving, c.isAdded)));
    EXPECT_EQ(cloudClip(kImageId), c.expectedX);
  }
  // Promotion only ever writes X: the legacy node itself is never written in any case.
  EXPECT_EQ(cloudClip(kLegacyKey), none);

  // Not consumed: a text clip, an image under its own key, an image without key.
  emulator_->writeData(latestPath(kImageId), none);
  // These calls are not consumed: a text clip, an event already under the image id's own node, and
  // an image clip with no key at all.
  EXPECT_FALSE(waitFor(sync_->promoteLegacyImageNode(
      event, textClip(QStringLiteral("image:") + kImageId, 100), true)));
  EXPECT_FALSE(
      waitFor(sync_->promoteLegacyImageNode(cloud::DataSnapshot(kImageId, {}), arriving, true)));
  EXPECT_FALSE(waitFor(sync_->promoteLegacyImageNode(
      event, Clip({.content = QString(), .payloadType = Clip::kPayloadImage}), true)));
  // Sync off: the transaction aborts.
  setSync(false);
  // With sync off the call still reports the event consumed, but the transaction aborts and
  // nothing appears under the user.
  EXPECT_TRUE(waitFor(sync_->promoteLegacyImageNode(event, arriving, true)));
  EXPECT_EQ(cloudNode(QStringLiteral("users/") + uid_), none);
}

TEST_F(SyncObserverTest, EventsOfOneClipAreHandledInTheirOrder) {
  // The cloud removes a clip and has it again at once (another device
  // deleted and copied it anew), while this device already holds the new
  // clip. The removal's delete must land before the addition looks.
  const QString key = generateMd5(u"again");
  const Clip before = textClip(QStringLiteral("again"), 1);
  const Clip after = textClip(QStringLiteral("again"), 2);
  putCloudClip(key, before);
  observeClips();
  ASSERT_TRUE(waitForLocal(QStringLiteral("again"), before));
  // The local record already holds the newer clip while the cloud still has the older one.
  waitFor(clipRepo().update(after, {.updateFromRemote = true}));

  // The delete waits behind a write of our own until both events are here.
  Completer<void> release;
  // Holding the writer delays the removal's delete. This lets both the removal and the re-addition
  // be received before either one writes.
  Task<void> holder =
      database()->writeTxn([&](WriteTransaction&) -> Task<void> { co_await release.task(); });
  emulator_->writeData(latestPath(key), QJsonValue());
  putCloudClip(key, after);
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("onChildRemoved: Clip(content: again")));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("onChildAdded: Clip(content: again"), 2));
  release.complete();
  waitFor(std::move(holder));
  // If the addition had looked before the delete landed, it would find the same clip, skip it, and
  // the delete would then leave nothing. The wait accepts either outcome so that a wrong order
  // fails the check below rather than timing out. Two insert lines means the initial store plus
  // the re-insert.
  ASSERT_TRUE(waitUntil([&] {
    return !logLines(LogLevel::kDebug, QStringLiteral("onChildAdded: the local clip is the same"))
                .isEmpty() ||
           log_->developerLines()
                   .filter(QStringLiteral("dao insert clip: Clip(content: again"))
                   .size() == 2;
  }));
  // The barrier insert runs after every queued write, so the final check sees the settled state.
  waitFor(clipRepo().insert(textClip(QStringLiteral("barrier"), 3), {.insertFromRemote = true}));
  EXPECT_EQ(localClip(QStringLiteral("again")), after);
}

TEST_F(SyncObserverTest, RemovingTheLegacyNodeKeepsTheClipRemovingItsOwnNodeDeletesIt) {
  const Clip clip = imageClip(kImageId, 100);
  putCloudClip(kImageId, clip);
  putCloudClip(kLegacyKey, clip);
  observeClips();
  ASSERT_TRUE(waitForLocal(clip.content().value(), clip));

  // Removing the legacy node must not delete the local clip. The one commit counted is the title
  // change that follows it.
  auto commits = countClipCommits();
  emulator_->writeData(latestPath(kLegacyKey), QJsonValue());
  // Events of one clip are handled in turn: the change after the removal
  // ends after it.
  const Clip titled = clip.copyWith({.title = QStringLiteral("still here")});
  putCloudClip(kImageId, titled);
  ASSERT_TRUE(waitForLocal(clip.content().value(), titled));
  // A commit is told on the loop after readers can see it.
  ASSERT_TRUE(waitUntil([&] { return *commits >= 1; }));
  EXPECT_EQ(*commits, 1);

  // Removing the node named by the image id does delete the local clip.
  emulator_->writeData(latestPath(kImageId), QJsonValue());
  ASSERT_TRUE(waitForLocal(clip.content().value(), std::nullopt));
  EXPECT_TRUE(log_->lines(LogLevel::kError).isEmpty());
}

TEST_F(SyncObserverTest, FoldersAreCopiedOnceThenFollowed) {
  emulator_->writeData(
      QStringLiteral("users/") + uid_ + QStringLiteral("/folders"),
      QJsonObject{{QStringLiteral("1"), nodeJson(Folder(1, QStringLiteral("A"), 2))},
                  {QStringLiteral("2"), nodeJson(Folder(2, QStringLiteral("B"), 1))}});
  // A folder that exists only locally must survive the initial copy.
  waitFor(folderRepo().insert(Folder(9, QStringLiteral("local only"), 0)));
  // Awaiting this finishes the initial copy, so the two cloud folders are already stored when the
  // checks below run.
  waitFor(sync_->observeRemoteFolderChanged(folderRepo()));
  EXPECT_EQ(localFolder(1), Folder(1, QStringLiteral("A"), 2));
  EXPECT_EQ(localFolder(2), Folder(2, QStringLiteral("B"), 1));
  EXPECT_EQ(localFolder(9), Folder(9, QStringLiteral("local only"), 0));
  // The observers then report both existing nodes as added, while the initial copy itself runs
  // once.
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("folder onChildAdded: "), 2));
  EXPECT_EQ(log_->developerLines().filter(QStringLiteral("sync folders from firebase")).size(), 1);

  // After the initial pass, a changed node updates, a new node adds, and a null node removes the
  // local folder.
  emulator_->writeData(folderPath(QStringLiteral("1")),
                       nodeJson(Folder(1, QStringLiteral("A2"), 5)));
  ASSERT_TRUE(waitUntil([&] { return localFolder(1) == Folder(1, QStringLiteral("A2"), 5); }));
  emulator_->writeData(folderPath(QStringLiteral("3")),
                       nodeJson(Folder(3, QStringLiteral("C"), 3)));
  ASSERT_TRUE(waitUntil([&] { return localFolder(3) == Folder(3, QStringLiteral("C"), 3); }));
  emulator_->writeData(folderPath(QStringLiteral("2")), QJsonValue());
  ASSERT_TRUE(waitUntil([&] { return !localFolder(2); }));
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("folder onChildRemoved: ")),
            QStringList{QStringLiteral("folder onChildRemoved: Folder(id: 2, name: B, order: 1)")});
  EXPECT_TRUE(log_->lines(LogLevel::kError).isEmpty());
}

TEST_F(SyncObserverTest, AFolderChangeEqualToTheLocalFolderWritesNothing) {
  waitFor(sync_->observeRemoteFolderChanged(folderRepo()));
  emulator_->writeData(folderPath(QStringLiteral("4")),
                       nodeJson(Folder(4, QStringLiteral("D"), 1)));
  ASSERT_TRUE(waitUntil([&] { return localFolder(4).has_value(); }));
  // The local folder already has the new name when the change arrives.
  waitFor(folderRepo().update(Folder(4, QStringLiteral("E"), 1)));
  emulator_->writeData(folderPath(QStringLiteral("4")),
                       nodeJson(Folder(4, QStringLiteral("E"), 1)));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug,
                         QStringLiteral("folder onChildChanged: the local folder is the same")));
  EXPECT_EQ(localFolder(4), Folder(4, QStringLiteral("E"), 1));
}

TEST_F(SyncObserverTest, AFolderValueThatIsNoMapStopsTheInitialPassButNotTheObservers) {
  emulator_->writeData(
      QStringLiteral("users/") + uid_ + QStringLiteral("/folders"),
      QJsonObject{{QStringLiteral("1"), nodeJson(Folder(1, QStringLiteral("A"), 1))},
                  {QStringLiteral("2"), QStringLiteral("broken")},
                  {QStringLiteral("3"), nodeJson(Folder(3, QStringLiteral("C"), 3))}});
  // The non-map entry aborts the initial copy with one error line, which ends in a newline.
  waitFor(sync_->observeRemoteFolderChanged(folderRepo()));
  const QStringList errors = log_->lines(LogLevel::kError);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Initial folder sync failed: TypeError: ")));
  EXPECT_TRUE(errors[0].endsWith(u'\n'));
  // The observers started and bring in what the pass did not reach.
  ASSERT_TRUE(waitUntil([&] { return localFolder(3).has_value(); }));
  EXPECT_EQ(localFolder(1), Folder(1, QStringLiteral("A"), 1));
}

TEST_F(SyncObserverTest, StoppedWhileCopyingTheFoldersItCopiesNothing) {
  emulator_->writeData(folderPath(QStringLiteral("1")),
                       nodeJson(Folder(1, QStringLiteral("A"), 1)));
  // The folders GET is held at the emulator, so the stop below happens while the initial copy is
  // in flight.
  emulator_->stall(QStringLiteral("/users/") + uid_ + QStringLiteral("/folders"),
                   QStringLiteral("GET"));
  Task<void> observing = sync_->observeRemoteFolderChanged(folderRepo());
  ASSERT_TRUE(waitUntil([&] { return emulator_->stalledRequests() == 1; }));
  sync_->stopObserving();
  emulator_->releaseStalls();
  waitFor(std::move(observing));
  // After release, the stopped call stores nothing and logs nothing about folders.
  EXPECT_EQ(localFolder(1), std::nullopt);
  EXPECT_TRUE(logLines(LogLevel::kDebug, QStringLiteral("folder")).isEmpty());

  // A fresh call copies the folder normally.
  waitFor(sync_->observeRemoteFolderChanged(folderRepo()));
  EXPECT_EQ(localFolder(1), Folder(1, QStringLiteral("A"), 1));
}

}  // namespace
}  // namespace quillet::test
