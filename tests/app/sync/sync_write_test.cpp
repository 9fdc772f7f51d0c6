// Local changes reaching the cloud, against the emulator over real sockets.
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/sync/sync_helper.h"
#include "app/util/md5.h"
#include "core/wait.h"
#include "tests/app/sync/sync_fixture.h"

namespace quillet::test {
namespace {

// The same 32-character image id as in the observer tests.
const QString kImageId = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");

class SyncWriteTest : public SyncTest {
 protected:
  // The user's branch in the database, users/<uid>.
  QString userPath() const { return QStringLiteral("users/") + uid_; }
  QString folderPath(qint64 id) const {
    return userPath() + QStringLiteral("/folders/") + QString::number(id);
  }

  // Whether the storage holds the object, asked with the user's token.
  bool objectExists(const QString& key, const QString& token) {
    const auto reply = emulator_->request("GET",
                                          QStringLiteral("/v0/b/") + emulator_->storageBucket() +
                                              QStringLiteral("/o/") +
                                              QString::fromLatin1(QUrl::toPercentEncoding(key)),
                                          {}, {{"Authorization", "Firebase " + token.toUtf8()}});
    return reply.status == 200;
  }
  // Storage key for kImageId under a user: ".webp" gives the full-size image, "_thumb.webp" the
  // thumbnail.
  QString imageKey(const QString& uid, const QString& suffix) const {
    return QStringLiteral("users/") + uid + QStringLiteral("/images/") + kImageId + suffix;
  }
};

TEST_F(SyncWriteTest, LocalTextInsertAndUpdateReachTheNodeNamedByTheMd5OfTheText) {
  const Clip clip = textClip(QStringLiteral("Grüße, world"), 1000);
  // The node name is the MD5 of the text as given, non-ASCII characters included.
  const QString key = generateMd5(u"Grüße, world");
  waitFor(clipRepo().insert(clip));
  ASSERT_TRUE(waitForCloudClip(key, nodeJson(clip)));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db insert clip successfully")));
  // An insert logs the key and the whole clip. The update and delete lines below log only the key.
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("remote db insert clip")),
            QStringList{QStringLiteral("remote db insert clip successfully, key: ") + key +
                        QStringLiteral(", clip: ") + clip.toString()});

  const Clip pinned = clip.copyWith({.priority = 1, .title = QStringLiteral("pinned")});
  waitFor(clipRepo().update(pinned));
  ASSERT_TRUE(waitForCloudClip(key, nodeJson(pinned)));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db update clip")));
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("remote db update clip")),
            QStringList{QStringLiteral("remote db update clip successfully, key: ") + key});

  // Moving the clip to the recycle bin reaches the cloud as state 1.
  waitFor(clipRepo().dropToRecycle(pinned));
  EXPECT_TRUE(waitForCloudClip(key, nodeJson(pinned.copyWith({.state = 1}))));
  // The hooks' work never wrote back locally: the record is what the store wrote.
  EXPECT_EQ(localClip(clip.content().value()), pinned.copyWith({.state = 1}));

  waitFor(clipRepo().remove(pinned));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db delete clip")));
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("remote db delete clip")),
            QStringList{QStringLiteral("remote db delete clip successfully, key: ") + key});
  EXPECT_EQ(cloudClip(key), QJsonValue(QJsonValue::Null));
}

TEST_F(SyncWriteTest, NothingIsSentWithSyncOffOrNobodySignedIn) {
  const Clip kept = textClip(QStringLiteral("kept"), 1);
  const QString keptKey = generateMd5(u"kept");
  const Folder folder(7, QStringLiteral("Work"), 2);

  // The same steps run once with sync turned off and once with nobody signed in. Each pass seeds
  // one clip node and folder 7, then checks that none of the writes below touch them.
  for (const bool signOut : {false, true}) {
    SCOPED_TRACE(signOut ? "signed out" : "sync off");
    emulator_->writeData(latestPath(keptKey), nodeJson(kept));
    emulator_->writeData(folderPath(7), nodeJson(folder));
    // A fresh capture drops earlier lines, so the check below sees only this pass's insert.
    log_ = std::make_unique<LogCapture>();
    waitFor(clipRepo().insert(kept));
    ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db insert clip successfully")));

    if (signOut)
      app()->auth().signOut();
    else
      setSync(false);
    ASSERT_FALSE(sync_->shouldSync());
    // Replacing the capture again means the single "remote db" line expected later can only be the
    // marker's.
    log_ = std::make_unique<LogCapture>();

    waitFor(clipRepo().insert(textClip(QStringLiteral("new"), 2)));
    waitFor(clipRepo().update(kept.copyWith({.priority = 1})));
    waitFor(clipRepo().remove(kept));
    sync_->updateFolder(folder.copyWith(QStringLiteral("Renamed")));
    sync_->deleteFolder(folder);
    waitFor(sync_->insert(textClip(QStringLiteral("direct"), 3)));
    waitFor(sync_->update(textClip(QStringLiteral("direct"), 3)));

    // A later write of the same user, once sync is back, passes all of them
    // on the way: the database applies one user's writes in order.
    if (signOut)
      uid_ = signInAndSync(QStringLiteral("alice"));
    else
      setSync(true);
    const Clip marker = textClip(QStringLiteral("marker"), 4);
    // One user's writes are applied in order. Once the marker has landed, any write made while
    // sync was off would already show.
    waitFor(clipRepo().insert(marker));
    ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db insert clip successfully")));

    QJsonObject expectedLatest{{keptKey, nodeJson(kept)},
                               {generateMd5(u"marker"), nodeJson(marker)}};
    // The kept node and folder 7 are unchanged and only the marker is new. This holds only if
    // signing in as alice again gives the uid the branch was seeded under.
    EXPECT_EQ(cloudNode(userPath()),
              QJsonObject({{QStringLiteral("latest"), expectedLatest},
                           {QStringLiteral("folders"),
                            QJsonObject{{QStringLiteral("7"), nodeJson(folder)}}}}));
    EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("remote db")).size(), 1)
        << logLines(LogLevel::kDebug, QStringLiteral("remote db")).join(u'\n').toStdString();
    // Clearing the branch lets the next pass start from an empty user node.
    emulator_->writeData(userPath(), QJsonValue());
  }
}

TEST_F(SyncWriteTest, AClipWithoutAKeyIsNeverWritten) {
  // An empty text clip and an image clip with empty content and no id or hash have no key. Insert,
  // update, remove and delete all skip them without writing or logging.
  for (const Clip& clip :
       {textClip(QString(), 1), Clip({.content = QString(), .payloadType = Clip::kPayloadImage})}) {
    waitFor(sync_->insert(clip));
    waitFor(sync_->update(clip));
    sync_->remove(clip);
  }
  waitFor(sync_->deleteClipFromCloud(textClip(QString(), 1)));
  EXPECT_EQ(cloudNode(QStringLiteral("users/") + uid_), QJsonValue(QJsonValue::Null));
  EXPECT_TRUE(logLines(LogLevel::kDebug, QStringLiteral("remote db")).isEmpty());
}

TEST_F(SyncWriteTest, AKeyThatIsNoSingleNodeNameIsRefused) {
  // An image id from another device that would name a node further down.
  Clip clip = imageClip(QStringLiteral("a/b"), 5)
                  .copyWith({.imageStorageKey = QStringLiteral("k1"),
                             .imageThumbnailStorageKey = QStringLiteral("k2")});
  waitFor(sync_->insert(clip));
  EXPECT_EQ(cloudNode(QStringLiteral("users/") + uid_), QJsonValue(QJsonValue::Null));
  ASSERT_EQ(
      logLines(LogLevel::kDebug, QStringLiteral("remote db insert clip failed, cause: ")).size(),
      1);
  // The insert is refused with an invalid-argument cause and nothing is written.
  EXPECT_TRUE(
      logLines(LogLevel::kDebug, QStringLiteral("remote db insert clip failed"))[0].contains(
          QStringLiteral("invalid-argument")));
}

TEST_F(SyncWriteTest, TheLegacyNodeIsWrittenOnlyWhileItExistsAndRemovedWithTheClip) {
  const Clip uploaded =
      imageClip(kImageId, 100)
          .copyWith({.imageStorageKey = QStringLiteral("users/x/images/a.webp"),
                     .imageThumbnailStorageKey = QStringLiteral("users/x/images/a_thumb.webp"),
                     .imageByteSize = 10,
                     .imageThumbnailByteSize = 5});
  const QString legacy = generateMd5(QString(u"image:" + kImageId));

  // No legacy node: it is not made.
  waitFor(sync_->insert(uploaded));
  // With no legacy node present, only the node named by the image id is written.
  EXPECT_EQ(cloudClip(kImageId), nodeJson(uploaded));
  EXPECT_EQ(cloudClip(legacy), QJsonValue(QJsonValue::Null));

  // A legacy node receives the same map.
  emulator_->writeData(latestPath(legacy), QJsonObject{{QStringLiteral("content"), "old"}});
  const Clip pinned = uploaded.copyWith({.priority = 1});
  // Once a legacy node exists, an update writes the same map to both nodes.
  waitFor(sync_->update(pinned));
  EXPECT_EQ(cloudClip(kImageId), nodeJson(pinned));
  EXPECT_EQ(cloudClip(legacy), nodeJson(pinned));

  // Deleting the clip removes both.
  waitFor(sync_->deleteClipFromCloud(pinned));
  EXPECT_EQ(cloudNode(QStringLiteral("users/") + uid_), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("remote db delete clip")),
            QStringList{QStringLiteral("remote db delete clip successfully, key: ") + kImageId});
}

TEST_F(SyncWriteTest, AnUploadedImageClipIsWrittenWithoutUploadOrWriteBack) {
  const Clip uploaded =
      imageClip(kImageId, 100)
          .copyWith({.imageStorageKey = QStringLiteral("users/x/images/a.webp"),
                     .imageThumbnailStorageKey = QStringLiteral("users/x/images/a_thumb.webp")});
  // The local record differs, so a write-back would show; no image is cached,
  // so an upload would fail.
  waitFor(clipRepo().update(uploaded.copyWith({.title = QStringLiteral("local")}),
                            {.updateFromRemote = true}));
  waitFor(sync_->insert(uploaded));
  EXPECT_EQ(cloudClip(kImageId), nodeJson(uploaded));
  EXPECT_EQ(localClip(QStringLiteral("image:") + kImageId)->title(), QStringLiteral("local"));
  EXPECT_TRUE(log_->lines(LogLevel::kError).isEmpty());
}

TEST_F(SyncWriteTest, AnImageIsUploadedAndItsKeysWrittenBackBeforeTheNode) {
  cacheImage(kImageId);
  const Clip clip = imageClip(kImageId, 100);
  auto commits = countClipCommits();
  waitFor(clipRepo().insert(clip));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db insert clip successfully")));

  // The expected byte sizes follow from the files cacheImage writes. With this 32-character id
  // they are 48 and 42 bytes.
  const Clip expected =
      clip.copyWith({.imageStorageKey = imageKey(uid_, QStringLiteral(".webp")),
                     .imageThumbnailStorageKey = imageKey(uid_, QStringLiteral("_thumb.webp")),
                     .imageByteSize = 16 + kImageId.size(),
                     .imageThumbnailByteSize = 10 + kImageId.size()});
  EXPECT_EQ(cloudClip(kImageId), nodeJson(expected));
  EXPECT_EQ(localClip(QStringLiteral("image:") + kImageId), expected);
  // The two commits are the insert and the write-back of the storage keys and sizes.
  EXPECT_EQ(*commits, 2);  // the insert and the write-back
  const QString token = waitFor(app()->auth().idToken());
  EXPECT_TRUE(objectExists(imageKey(uid_, QStringLiteral(".webp")), token));
  EXPECT_TRUE(objectExists(imageKey(uid_, QStringLiteral("_thumb.webp")), token));
}

// The record may change while its images go up: the keys and sizes are
// merged into the record as it is then, and the node carries that; a clip
// deleted meanwhile stays deleted, here and in the cloud.
TEST_F(SyncWriteTest, TheKeysGoIntoTheRecordAsItIsAfterTheUpload) {
  struct Change {
    const char* name;
    // An empty value means the case deletes the clip instead of changing it.
    std::optional<Clip::Changes> changes;  // none: the clip is deleted
  };
  const std::vector<Change> cases = {
      {"moved to the recycle bin", Clip::Changes{.state = 1}},
      {"pinned and retitled", Clip::Changes{.priority = 1, .title = QStringLiteral("mine")}},
      {"deleted", std::nullopt},
  };
  for (const Change& change : cases) {
    SCOPED_TRACE(change.name);
    // Each case derives its own id from its name, so cases do not share an image, a record or a
    // node.
    const QString id = generateMd5(QString::fromUtf8(change.name));
    cacheImage(id);
    const Clip clip = imageClip(id, 100);
    // The record is stored with insertFromRemote and sync_->insert is called directly, so the test
    // controls when the upload starts.
    waitFor(clipRepo().insert(clip, {.insertFromRemote = true}));

    // The full-size image's upload is held at the server while the record
    // changes.
    emulator_->stall(QStringLiteral("/v0/b/"), QStringLiteral("POST"));
    Task<void> insert = sync_->insert(clip);
    ASSERT_TRUE(waitUntil([&] { return emulator_->stalledRequests() == 1; }));
    if (change.changes)
      waitFor(clipRepo().update(clip.copyWith(*change.changes), {.updateFromRemote = true}));
    else
      waitFor(clipRepo().remove(clip, {.deleteFromRemote = true}));
    emulator_->releaseStalls();
    waitFor(std::move(insert));

    const std::optional<Clip> local = localClip(QStringLiteral("image:") + id);
    // A clip deleted during the upload is not recreated locally, and no node is written for it.
    if (!change.changes) {
      EXPECT_FALSE(local) << "the deleted clip came back";
      EXPECT_EQ(cloudClip(id), QJsonValue(QJsonValue::Null));
      continue;
    }
    const QString images = QStringLiteral("users/") + uid_ + QStringLiteral("/images/") + id;
    // The expected record combines the case's change with the keys and sizes gathered during the
    // upload.
    const Clip expected =
        clip.copyWith(*change.changes)
            .copyWith({.imageStorageKey = images + QStringLiteral(".webp"),
                       .imageThumbnailStorageKey = images + QStringLiteral("_thumb.webp"),
                       .imageByteSize = 16 + id.size(),
                       .imageThumbnailByteSize = 10 + id.size()});
    EXPECT_EQ(local, expected);
    EXPECT_EQ(cloudClip(id), nodeJson(expected));
  }
  EXPECT_TRUE(log_->lines(LogLevel::kError).isEmpty());
}

TEST_F(SyncWriteTest, AnImageWhoseThumbnailIsNotCachedIsNotWritten) {
  // The second argument leaves the thumbnail uncached. The upload fails as a whole, so neither the
  // node nor the local keys are written.
  cacheImage(kImageId, false);
  const Clip clip = imageClip(kImageId, 100);
  waitFor(clipRepo().insert(clip, {.insertFromRemote = true}));
  waitFor(sync_->insert(clip));

  EXPECT_EQ(cloudNode(QStringLiteral("users/") + uid_), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(localClip(QStringLiteral("image:") + kImageId), clip);
  const QStringList errors = log_->lines(LogLevel::kError);
  ASSERT_EQ(errors.size(), 1);
  // One error line must name the missing thumbnail and end with a newline.
  EXPECT_TRUE(errors[0].startsWith(
      QStringLiteral("Image upload failed; metadata will not be synced: Bad state: Local "
                     "thumbnail for image ") +
      kImageId + QStringLiteral(" is missing\n")))
      << errors[0].toStdString();
  EXPECT_TRUE(logLines(LogLevel::kDebug, QStringLiteral("remote db")).isEmpty());
}

TEST_F(SyncWriteTest, ASignInAsAnotherUserDuringTheUploadStopsWriteBackAndNode) {
  cacheImage(kImageId);
  const Clip clip = imageClip(kImageId, 100);
  waitFor(clipRepo().insert(clip, {.insertFromRemote = true}));
  const QString aliceToken = waitFor(app()->auth().idToken());

  // Hold the thumbnail's upload, the second one, at the server: the test's
  // control calls run while the app's loop is not turning, so it cannot send
  // the thumbnail between the release and the new stall.
  emulator_->stall(QStringLiteral("/v0/b/"), QStringLiteral("POST"));
  Task<void> insert = sync_->insert(clip);
  ASSERT_TRUE(waitUntil([&] { return emulator_->stalledRequests() == 1; }));
  emulator_->releaseStalls();
  emulator_->stall(QStringLiteral("/v0/b/"), QStringLiteral("POST"));
  // Both conditions must hold: the full-size object is stored under alice and the thumbnail's
  // upload is being held.
  ASSERT_TRUE(waitUntil([&] {
    return objectExists(imageKey(uid_, QStringLiteral(".webp")), aliceToken) &&
           emulator_->stalledRequests() == 1;
  }));

  const QString alice = uid_;
  // The new user makes sync active again, so what stops the remaining steps is the user change,
  // not sync being off.
  const QString bob = signInAndSync(QStringLiteral("bob"));
  ASSERT_TRUE(sync_->shouldSync());
  emulator_->releaseStalls();
  waitFor(std::move(insert));

  // The upload finished, nothing after it happened.
  EXPECT_TRUE(objectExists(imageKey(alice, QStringLiteral("_thumb.webp")), aliceToken));
  EXPECT_EQ(localClip(QStringLiteral("image:") + kImageId), clip);
  // The users node stays empty, so neither alice nor bob received a node.
  EXPECT_EQ(cloudNode(QStringLiteral("users")), QJsonValue(QJsonValue::Null));
  EXPECT_TRUE(log_->lines(LogLevel::kError).isEmpty());
  EXPECT_TRUE(logLines(LogLevel::kDebug, QStringLiteral("remote db")).isEmpty());
}

TEST_F(SyncWriteTest, ADeleteThatOutlivesItsUserLeavesTheLegacyNode) {
  const Clip clip = imageClip(kImageId, 100);
  const QString legacy = generateMd5(QString(u"image:" + kImageId));
  putCloudClip(kImageId, clip);
  putCloudClip(legacy, clip);

  // The DELETE of the image id's node is held, so the user changes before the legacy node's
  // removal would follow.
  emulator_->stall(QStringLiteral("/") + latestPath(kImageId), QStringLiteral("DELETE"));
  Task<void> removal = sync_->deleteClipFromCloud(clip);
  ASSERT_TRUE(waitUntil([&] { return emulator_->stalledRequests() == 1; }));
  const QString alice = uid_;
  signInAndSync(QStringLiteral("bob"));
  emulator_->releaseStalls();
  waitFor(std::move(removal));

  // The held delete completes for alice. The legacy node is left, and no "remote db" line is
  // logged.
  EXPECT_EQ(cloudClip(kImageId, alice), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(cloudClip(legacy, alice), nodeJson(clip));
  EXPECT_TRUE(logLines(LogLevel::kDebug, QStringLiteral("remote db")).isEmpty());
}

TEST_F(SyncWriteTest, CloudFailuresAreLoggedAndChangeNothingLocally) {
  const Clip clip = textClip(QStringLiteral("denied"), 1);
  waitFor(clipRepo().insert(clip, {.insertFromRemote = true}));
  // Every database access under the user's branch is denied from here on.
  emulator_->denyAccess(userPath());

  waitFor(sync_->insert(clip));
  waitFor(sync_->update(clip));
  waitFor(sync_->deleteClipFromCloud(clip));
  // The folder calls are not awaited, so the test waits for their failure lines before checking.
  sync_->updateFolder(Folder(3, QStringLiteral("F"), 1));
  sync_->deleteFolder(Folder(3, QStringLiteral("F"), 1));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db delete folder failed")));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db update folder failed")));

  // Each of the five operations logs exactly one failure line, with a permission-denied cause.
  for (const char* prefix : {"remote db insert clip failed, cause: [cloud/permission-denied]: ",
                             "remote db update clip failed, cause: [cloud/permission-denied]: ",
                             "remote db delete clip failed, cause: [cloud/permission-denied]: ",
                             "remote db update folder failed, cause: [cloud/permission-denied]: ",
                             "remote db delete folder failed, cause: [cloud/permission-denied]: "})
    EXPECT_EQ(logLines(LogLevel::kDebug, QString::fromUtf8(prefix)).size(), 1) << prefix;
  // The failures leave the local record untouched.
  EXPECT_EQ(localClip(QStringLiteral("denied")), clip);
}

TEST_F(SyncWriteTest, FolderRenameAndDeleteSetAndRemoveTheFolderNode) {
  // An id wider than 32 bits checks that the node name and the log line use the full decimal
  // number; the name has a non-ASCII character.
  const Folder folder(1234567890123, QStringLiteral("Wörk"), 3);
  sync_->updateFolder(folder);
  ASSERT_TRUE(waitUntil([&] { return cloudNode(folderPath(folder.id())) == nodeJson(folder); }));
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db update folder")));
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("remote db update folder")),
            QStringList{QStringLiteral("remote db update folder successfully, id: 1234567890123")});

  sync_->deleteFolder(folder);
  ASSERT_TRUE(waitForLog(LogLevel::kDebug, QStringLiteral("remote db delete folder")));
  EXPECT_EQ(logLines(LogLevel::kDebug, QStringLiteral("remote db delete folder")),
            QStringList{QStringLiteral("remote db delete folder successfully, id: 1234567890123")});
  EXPECT_EQ(cloudNode(folderPath(folder.id())), QJsonValue(QJsonValue::Null));
}

// These tests share seeded user data: one text node and one uploaded image clip, whose upload puts
// two objects in storage.
class DeleteUserDataTest : public SyncWriteTest {
 protected:
  void putUserData() {
    putCloudClip(QStringLiteral("k"), textClip(QStringLiteral("x"), 1));
    cacheImage(kImageId);
    waitFor(sync_->insert(imageClip(kImageId, 2)));
    ASSERT_TRUE(objectExists(imageKey(uid_, QStringLiteral(".webp")), token()));
  }
  // Fetches the current user's ID token for the storage checks.
  QString token() { return waitFor(app()->auth().idToken()); }
};

TEST_F(DeleteUserDataTest, RemovesImagesAndTheBranchWithSyncOffThenCallsOnDone) {
  putUserData();
  // Deleting user data works even with sync turned off.
  setSync(false);
  int done = 0;
  std::optional<bool> deleted;
  // The callback must run exactly once, with true, after both the storage objects and the branch
  // are gone.
  waitFor(sync_->deleteUserData([&](bool outcome) {
    ++done;
    deleted = outcome;
  }));
  ASSERT_TRUE(waitUntil([&] { return done > 0; }));
  EXPECT_EQ(deleted, true);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(cloudNode(userPath()), QJsonValue(QJsonValue::Null));
  EXPECT_FALSE(objectExists(imageKey(uid_, QStringLiteral(".webp")), token()));
  EXPECT_FALSE(objectExists(imageKey(uid_, QStringLiteral("_thumb.webp")), token()));
  EXPECT_TRUE(log_->lines(LogLevel::kError).isEmpty());
}

TEST_F(DeleteUserDataTest, GoesOnToTheBranchWhenTheImagesCannotBeDeletedAndReportsTheFailure) {
  putUserData();
  // One injected server error on a storage GET makes the image deletion fail. The branch is still
  // removed, and the callback gets false.
  emulator_->injectFault(QStringLiteral("/v0/b/"), CloudEmulator::Fault::ServerError, 1,
                         QStringLiteral("GET"));
  int done = 0;
  std::optional<bool> deleted;
  waitFor(sync_->deleteUserData([&](bool outcome) {
    ++done;
    deleted = outcome;
  }));
  ASSERT_TRUE(waitUntil([&] { return done > 0; }));
  EXPECT_EQ(deleted, false);
  EXPECT_EQ(cloudNode(userPath()), QJsonValue(QJsonValue::Null));
  EXPECT_TRUE(objectExists(imageKey(uid_, QStringLiteral(".webp")), token()));
  const QStringList errors = log_->lines(LogLevel::kError);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("remote image deletion failed: ")));
  EXPECT_TRUE(errors[0].endsWith(u'\n'));
}

TEST_F(DeleteUserDataTest, CallsOnDoneWithTheFailureWhenTheBranchStays) {
  putUserData();
  // With the branch denied it stays in place, the callback gets false once, and one failure line
  // carries the cloud cause.
  emulator_->denyAccess(userPath());
  int done = 0;
  std::optional<bool> deleted;
  waitFor(sync_->deleteUserData([&](bool outcome) {
    ++done;
    deleted = outcome;
  }));
  ASSERT_TRUE(waitUntil([&] { return done > 0; }));
  EXPECT_EQ(deleted, false);
  EXPECT_EQ(done, 1);
  EXPECT_NE(cloudNode(userPath()), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(logLines(LogLevel::kDebug,
                     QStringLiteral("remote db delete user data failed, cause: [cloud/"))
                .size(),
            1);
}

TEST_F(DeleteUserDataTest, DoesNothingWithNobodySignedIn) {
  putCloudClip(QStringLiteral("k"), textClip(QStringLiteral("x"), 1));
  // With nobody signed in, nothing is removed, the callback is never called, and no log entry of
  // any kind is written.
  app()->auth().signOut();
  int done = 0;
  waitFor(sync_->deleteUserData([&](bool) { ++done; }));
  EXPECT_EQ(done, 0);
  EXPECT_NE(cloudNode(userPath()), QJsonValue(QJsonValue::Null));
  EXPECT_TRUE(log_->entries().isEmpty());
}

}  // namespace
}  // namespace quillet::test
