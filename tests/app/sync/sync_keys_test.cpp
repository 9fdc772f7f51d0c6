// The clip key and legacy image key rules, the same-data test and the sync
// condition without a cloud app.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/image/image_processor.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/util/md5.h"
#include "app/util/preferences.h"
#include "tests/app/model/printers.h"

namespace quillet {
namespace {

// Builds an image-payload clip in which only the content, image id and content hash are set, so
// each key case varies just these three inputs.
Clip image(Clip::Text content, Clip::Text imageId, Clip::Text contentHash) {
  return Clip({.content = std::move(content),
               .contentHash = std::move(contentHash),
               .payloadType = Clip::kPayloadImage,
               .imageId = std::move(imageId)});
}

// Builds a text clip. The optional image id lets a case show that a text clip's key ignores it.
Clip text(Clip::Text content, Clip::Text imageId = nullptr) {
  return Clip({.content = std::move(content), .imageId = std::move(imageId)});
}

TEST(SyncKeysTest, ClipKeyFollowsThePayload) {
  const QString id = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");
  // Each row pairs a clip with the key clipKey is expected to give. The row's name is streamed
  // into the failure message so a broken row can be told apart.
  struct Case {
    const char* name;
    Clip clip;
    // std::nullopt means the clip must get no key at all, which the write tests rely on when a
    // keyless clip is never sent.
    std::optional<QString> key;
  };
  // For image clips the rows fix an order. First comes the trimmed image id, then the trimmed
  // content hash, then the MD5 of the content. A blank or whitespace-only string counts as
  // missing. For example, image id "   " with hash "abc" gives "abc", and an empty id with hash "
  // " falls through to the MD5 of "image:x". Text clips use the MD5 of the untrimmed text, and
  // empty text has no key.
  const Case cases[] = {
      {"text: MD5 of the text", text(QStringLiteral("hello")), generateMd5(u"hello")},
      {"text: untrimmed", text(QStringLiteral(" hello\n")), generateMd5(u" hello\n")},
      {"text: non-ASCII", text(QStringLiteral("Grüße 🙂")), generateMd5(u"Grüße 🙂")},
      {"text: an image id is not consulted", text(QStringLiteral("hello"), id),
       generateMd5(u"hello")},
      {"text: empty content has no key", text(QString()), std::nullopt},
      {"text: no content has no key", text(nullptr), std::nullopt},
      {"image: the image id", image(QString(u"image:" + id), id, QStringLiteral("other")), id},
      {"image: the image id without white space around it",
       image(QStringLiteral("image:x"), QString(u" \t" + id + u" \n"), nullptr), id},
      {"image: the content hash without an image id",
       image(QStringLiteral("image:x"), nullptr, QStringLiteral("  abc ")), QStringLiteral("abc")},
      {"image: a blank image id falls back to the hash",
       image(QStringLiteral("image:x"), QStringLiteral("   "), QStringLiteral("abc")),
       QStringLiteral("abc")},
      {"image: neither gives the MD5 of the content",
       image(QStringLiteral("image:x"), QString(), QStringLiteral(" ")), generateMd5(u"image:x")},
      {"image: nothing at all has no key", image(QString(), nullptr, nullptr), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SyncHelper::clipKey(c.clip), c.key) << c.name;
}

// The legacy key is the MD5 of the image clip's whole content string, not of its id, so it names a
// different node than clipKey does.
TEST(SyncKeysTest, LegacyImageKeyIsTheMd5OfAnImageClipsContent) {
  const QString id = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");
  const Clip current = image(QString(u"image:" + id), id, id);
  EXPECT_EQ(SyncHelper::legacyImageKey(current, id), generateMd5(QString(u"image:" + id)));

  // An older clip's content names the SHA-256 of the image; the rule is the same.
  const QString sha = QString(64, QLatin1Char('a'));
  // Content naming a 64-character hash instead of the id still gives the MD5 of that content. The
  // id passed in does not change the result.
  EXPECT_EQ(SyncHelper::legacyImageKey(image(QString(u"image:" + sha), id, id), id),
            generateMd5(QString(u"image:" + sha)));

  // None for texts, for images without content, and when it is the key itself.
  EXPECT_EQ(SyncHelper::legacyImageKey(text(QString(u"image:" + id)), id), std::nullopt);
  EXPECT_EQ(SyncHelper::legacyImageKey(image(QString(), id, id), id), std::nullopt);
  EXPECT_EQ(SyncHelper::legacyImageKey(image(nullptr, id, id), id), std::nullopt);
  // With no id and no hash, clipKey falls back to the MD5 of the content. That equals the legacy
  // key, so legacyImageKey must return none rather than name the same node twice.
  const Clip keyedByContent = image(QStringLiteral("image:y"), nullptr, nullptr);
  const QString key = *SyncHelper::clipKey(keyedByContent);
  EXPECT_EQ(SyncHelper::legacyImageKey(keyedByContent, key), std::nullopt);
}

TEST(SyncKeysTest, SameDataComparesEveryFieldButTheId) {
  const Clip remote = Clip({.content = QStringLiteral("a"),
                            .favourite = false,
                            .priority = 10,
                            .state = 0,
                            .tags = QStringLiteral("t"),
                            .timestamp = 5,
                            .folderId = 3,
                            .title = QStringLiteral("title"),
                            .contentHash = QStringLiteral("h")});
  // The local side is optional, and no local clip never counts as the same. A clip turned into a
  // map and back must compare equal to itself.
  EXPECT_FALSE(SyncHelper::hasSameClipData(std::nullopt, remote));
  EXPECT_TRUE(SyncHelper::hasSameClipData(remote, remote));
  EXPECT_TRUE(SyncHelper::hasSameClipData(Clip::fromMap(remote.toMap()), remote));

  struct Case {
    const char* name;
    Clip local;
  };
  // Each row changes one field of remote. A missing title and an empty title both differ from
  // remote's "title", and setting an image field that remote leaves unset counts as a difference
  // too.
  const Case differing[] = {
      {"priority", remote.copyWith({.priority = 1})},
      {"state", remote.copyWith({.state = 1})},
      {"timestamp", remote.copyWith({.timestamp = 6})},
      {"folder", remote.copyWith({.folderId = nullptr})},
      {"title missing", remote.copyWith({.title = nullptr})},
      {"title empty", remote.copyWith({.title = QString()})},
      {"image key", remote.copyWith({.imageStorageKey = QStringLiteral("k")})},
      {"image size", remote.copyWith({.imageThumbnailByteSize = 1})},
      {"payload", remote.copyWith({.payloadType = 1})},
  };
  for (const Case& c : differing)
    EXPECT_FALSE(SyncHelper::hasSameClipData(c.local, remote)) << c.name;
}

// Builds the helper with no cloud app and a switch whose preferences live in a temporary folder,
// so nothing from other runs can turn sync on.
TEST(SyncKeysTest, NothingSyncsWithoutACloudApp) {
  const QTemporaryDir folder;
  Preferences preferences(folder.filePath(QStringLiteral("preferences.ini")));
  const auto cloudSync = std::make_shared<CloudSyncSwitch>(nullptr, preferences);
  const std::shared_ptr<SyncHelper> sync_ = SyncHelper::create(
      nullptr, cloudSync,
      ImageClipSyncService(FirebaseImageStorage(), ImageLocalCache(), ImageProcessor()), nullptr);
  // Without an app there is no signed-in user, so sync is off and there is no uid.
  EXPECT_FALSE(sync_->shouldSync());
  EXPECT_EQ(sync_->currentUid(), std::nullopt);
  // Stopping observers that never started only moves the generation on.
  const quint64 before = sync_->observerGeneration();
  sync_->stopObserving();
  EXPECT_EQ(sync_->observerGeneration(), before + 1);
  EXPECT_FALSE(sync_->isCurrentObserver(QString(), before + 1));
}

}  // namespace
}  // namespace quillet
