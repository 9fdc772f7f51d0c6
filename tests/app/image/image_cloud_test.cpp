// The cloud image storage and the image service against the local emulator.
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/image/firebase_image_storage.h"
#include "app/image/image_clip_sync_service.h"
#include "core/errors.h"
#include "core/wait.h"
#include "tests/app/image/image_fixtures.h"
#include "tests/cloud/kit_fixture.h"

namespace quillet {
namespace {

using cloud::test::failureCode;

// A fixed image id, used as the clip's image id and as the image hash in object keys and metadata.
const QString kId = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");

// The text of the StateError a task fails with; "no failure" when it succeeds.
template <typename T>
QString stateErrorOf(Task<T> task) {
  // Only StateError is caught, so any other exception from the task escapes and fails the test
  // instead of passing as "no failure".
  try {
    waitFor(std::move(task));
  } catch (const StateError& error) {
    return error.message();
  }
  return QStringLiteral("no failure");
}

// The content is "image:" plus the id, the id doubles as the content hash, and the size is always
// 640 by 480, whatever picture is cached for it. The two storage keys are applied afterwards
// through copyWith.
Clip imageClip(const QString& imageId, const Update<QString>& key = nullptr,
               const Update<QString>& thumbnailKey = nullptr) {
  return Clip({.content = QString(QStringLiteral("image:") + imageId),
               .contentHash = imageId,
               .payloadType = Clip::kPayloadImage,
               .imageId = imageId,
               .imageWidth = 640,
               .imageHeight = 480})
      .copyWith({.imageStorageKey = key, .imageThumbnailStorageKey = thumbnailKey});
}

// Starts the emulator kit and signs in one user per test. The helpers read and write objects
// through the kit directly, so assertions about stored objects do not depend on the storage class
// under test.
class ImageCloudTest : public cloud::test::KitTest {
 protected:
  void SetUp() override {
    startKit();
    // startKit must run before signIn; the uid then feeds key() and every upload.
    uid_ = signIn(QStringLiteral("owner")).uid;
  }

  // Each call builds new instances, so within a test nothing carries over in memory; only the
  // on-disk cache and the emulator's objects persist between calls.
  FirebaseImageStorage storage() { return FirebaseImageStorage(app()->storage()); }
  ImageClipSyncService service() {
    return ImageClipSyncService(storage(), ImageLocalCache(), ImageProcessor());
  }
  // With uid "u" and name "a.webp" this gives users/u/images/a.webp.
  QString key(const QString& name) const {
    return QStringLiteral("users/") + uid_ + QStringLiteral("/images/") + name;
  }

  // Objects written and read through the kit, past the code under test.
  void putObject(const QString& key, const QByteArray& bytes) {
    waitFor(app()->storage().ref(key).putData(bytes, {}));
  }
  // The object's resource as the storage describes it, as JSON text; empty
  // when there is no such object.
  QByteArray objectResourceText(const QString& key) {
    // Goes to the emulator's REST endpoint with the signed-in user's ID token, because the
    // resource JSON carries contentType, cacheControl and custom metadata. The key is
    // percent-encoded so its slashes stay inside one path segment. Any status other than 200 gives
    // an empty array, which objectResource turns into an empty object.
    const QString token = waitFor(app()->auth().idToken());
    const auto reply = emulator_->request("GET",
                                          QStringLiteral("/v0/b/") + emulator_->storageBucket() +
                                              QStringLiteral("/o/") +
                                              QString::fromLatin1(QUrl::toPercentEncoding(key)),
                                          {}, {{"Authorization", "Firebase " + token.toUtf8()}});
    return reply.status == 200 ? reply.body : QByteArray();
  }
  QJsonObject objectResource(const QString& key) {
    return QJsonDocument::fromJson(objectResourceText(key)).object();
  }
  // Any failed lookup, not only a missing object, counts as absent here.
  bool exists(const QString& key) { return !objectResource(key).isEmpty(); }
  QByteArray objectBytes(const QString& key) {
    // Reads at most 1 << 26 bytes, that is 64 MiB, well above the download limit tested below.
    return waitFor(app()->storage().ref(key).getData(1 << 26));
  }

  // The files of the image cache.
  QStringList cachedFiles() const {
    QStringList files;
    // Walks every file under the test home, keeps those inside a clipboard-images folder and
    // reduces each to the part after it, such as <id>/thumbnail.webp. Sorting makes comparisons
    // independent of directory order.
    QDirIterator it(home_.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      if (const QString file = it.next(); file.contains(QStringLiteral("/clipboard-images/")))
        files << file.section(QStringLiteral("/clipboard-images/"), 1);
    files.sort();
    return files;
  }
  void cache(const QString& id, ImageVariant variant, const QByteArray& bytes) {
    waitFor(ImageLocalCache().save(id, variant, bytes));
  }

  QString uid_;
};

// Each case uploads one variant, with or without a size. Width and height are stored as strings;
// without them only imageHash remains, plus variant for thumbnails.
TEST_F(ImageCloudTest, UploadPutsTheBytesWithTheirMetadata) {
  const struct {
    ImageVariant variant;
    std::optional<qint64> width, height;
    QJsonObject custom;
  } cases[] = {
      {ImageVariant::original, 640, 480, {{"imageHash", kId}, {"width", "640"}, {"height", "480"}}},
      {ImageVariant::thumbnail,
       640,
       480,
       {{"imageHash", kId}, {"width", "640"}, {"height", "480"}, {"variant", "thumbnail"}}},
      {ImageVariant::original, std::nullopt, std::nullopt, {{"imageHash", kId}}},
      {ImageVariant::thumbnail,
       std::nullopt,
       std::nullopt,
       {{"imageHash", kId}, {"variant", "thumbnail"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toString(c.variant).toStdString() + (c.width ? " with size" : " without size"));
    const QByteArray bytes = "webp of " + toString(c.variant).toUtf8();
    const ImageStorageObject object = waitFor(storage().upload({.uid = uid_,
                                                                .imageHash = kId,
                                                                .variant = c.variant,
                                                                .bytes = bytes,
                                                                .width = c.width,
                                                                .height = c.height}));
    EXPECT_EQ(object.key, FirebaseImageStorage::objectKey(uid_, kId, c.variant));
    EXPECT_EQ(object.byteSize, bytes.size());
    EXPECT_EQ(objectBytes(object.key), bytes);
    const QJsonObject resource = objectResource(object.key);
    EXPECT_EQ(resource.value("contentType").toString(), "image/webp");
    EXPECT_EQ(resource.value("cacheControl").toString(), "public,max-age=31536000,immutable");
    EXPECT_EQ(resource.value("metadata").toObject(), c.custom);
    // ...in the order imageHash, width, height, variant.
    const QByteArray text = objectResourceText(object.key);
    // QJsonObject comparison ignores key order, so the order is checked in the raw JSON text.
    // Names absent from the case are skipped, and each present one must appear after the one
    // before it.
    qsizetype last = -1;
    for (const char* name : {"\"imageHash\"", "\"width\"", "\"height\"", "\"variant\""}) {
      // mid(1).chopped(1) strips the quotes to get the bare key, e.g. "width" with quotes becomes
      // width.
      if (!c.custom.contains(QString::fromLatin1(name).mid(1).chopped(1))) continue;
      EXPECT_GT(text.indexOf(name), last) << name;
      last = text.indexOf(name);
    }
  }
}

// The second payload is longer than the first, so both the content and the size of the earlier
// object must be fully replaced.
TEST_F(ImageCloudTest, UploadReplacesAnEarlierObject) {
  for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second, longer")}) {
    const ImageStorageObject object = waitFor(storage().upload(
        {.uid = uid_, .imageHash = kId, .variant = ImageVariant::original, .bytes = bytes}));
    EXPECT_EQ(objectBytes(object.key), bytes);
  }
}

// 10'485'760 bytes is exactly 10 MiB. That size downloads, one byte more fails with size-exceeded,
// an empty object is a StateError rather than empty bytes, and a missing key gives
// object-not-found.
TEST_F(ImageCloudTest, DownloadsUpToTenMebibytes) {
  putObject(key("limit.webp"), QByteArray(10'485'760, 'a'));
  putObject(key("over.webp"), QByteArray(10'485'761, 'b'));
  putObject(key("empty.webp"), QByteArray());
  EXPECT_EQ(waitFor(storage().download({key("limit.webp"), 0})).size(), 10'485'760);
  EXPECT_EQ(failureCode(storage().download({key("over.webp"), 0})), "size-exceeded");
  EXPECT_EQ(stateErrorOf(storage().download({key("empty.webp"), 0})),
            "Image object " + key("empty.webp") + " returned no data");
  EXPECT_EQ(failureCode(storage().download({key("missing.webp"), 0})), "object-not-found");
}

// The objects cover both the top level of the images folder and nested folders, while a sibling
// file outside it must survive.
TEST_F(ImageCloudTest, DeleteOwnerContentRemovesEveryObjectBelowTheImages) {
  const QStringList inside = {key(kId + ".webp"), key(kId + "_thumb.webp"), key("Other/image.webp"),
                              key("Other/thumbnail.webp"), key("deeper/a/b/c.webp")};
  for (const QString& object : inside) putObject(object, "x");
  const QString outside = QStringLiteral("users/") + uid_ + QStringLiteral("/notes.txt");
  putObject(outside, "kept");

  waitFor(service().deleteOwnerContent(uid_));
  for (const QString& object : inside) EXPECT_FALSE(exists(object)) << object.toStdString();
  EXPECT_TRUE(exists(outside));
  // A user without images: one listing, nothing to delete.
  waitFor(service().deleteOwnerContent(uid_));
}

TEST_F(ImageCloudTest, DeleteOwnerContentFailsAfterEveryDeletionHasEnded) {
  const QStringList objects = {key("a.webp"), key("b.webp"), key("c/image.webp")};
  for (const QString& object : objects) putObject(object, "x");
  emulator_->injectFault(
      QStringLiteral("/v0/b/") + emulator_->storageBucket() + QStringLiteral("/o/") + key("b.webp"),
      test::CloudEmulator::Fault::ServerError, 1, QStringLiteral("DELETE"));
  EXPECT_NE(failureCode(storage().deleteOwnerContent(uid_)), "no failure");
  EXPECT_FALSE(exists(key("a.webp")));
  EXPECT_TRUE(exists(key("b.webp")));
  EXPECT_FALSE(exists(key("c/image.webp")));
}

// The thumbnail is loaded once, which caches it, and the cloud object is then changed. A second
// load still returns the old bytes, showing the cache is read before any download.
TEST_F(ImageCloudTest, LoadsFromTheCacheFirstAndKeepsWhatItDownloads) {
  putObject(key("thumb"), "from the cloud");
  const Clip clip = imageClip(kId, nullptr, key("thumb"));

  // A miss with a key downloads, caches and yields the bytes...
  EXPECT_EQ(waitFor(service().loadThumbnail(clip)), QByteArray("from the cloud"));
  EXPECT_EQ(cachedFiles(), QStringList(kId + "/thumbnail.webp"));
  // ...so the next call is a hit, which never downloads.
  putObject(key("thumb"), "changed in the cloud");
  EXPECT_EQ(waitFor(service().loadThumbnail(clip)), QByteArray("from the cloud"));
  // The full-size image: a miss without a key yields nothing.
  EXPECT_EQ(waitFor(service().loadOriginal(clip)), std::nullopt);
}

// A text clip and an image clip with an empty id both give nullopt from both loaders, even though
// their keys point at a real object. Nothing is cached.
TEST_F(ImageCloudTest, NothingIsLoadedForAClipWithoutImageId) {
  putObject(key("thumb"), "bytes");
  const Clip text(
      {.content = QStringLiteral("some text"), .imageThumbnailStorageKey = key("thumb")});
  const Clip noId = imageClip(QString(), key("thumb"), key("thumb"));
  for (const Clip& clip : {text, noId}) {
    EXPECT_EQ(waitFor(service().loadThumbnail(clip)), std::nullopt);
    EXPECT_EQ(waitFor(service().loadOriginal(clip)), std::nullopt);
  }
  EXPECT_TRUE(cachedFiles().isEmpty());
}

// An id of "../a" is not used as a cache path. The load still returns the bytes but writes no
// file, so after the object is deleted the next load goes to storage and fails.
TEST_F(ImageCloudTest, AnIdThatIsNoPathIsDownloadedAtEveryLoad) {
  putObject(key("odd/thumbnail.webp"), "bytes");
  const Clip clip = imageClip(QStringLiteral("../a"), nullptr, key("odd/thumbnail.webp"));
  EXPECT_EQ(waitFor(service().loadThumbnail(clip)), QByteArray("bytes"));
  EXPECT_TRUE(cachedFiles().isEmpty());
  waitFor(app()->storage().ref(key("odd/thumbnail.webp")).deleteObject());
  EXPECT_EQ(failureCode(service().loadThumbnail(clip)), "object-not-found");
}

// With nothing cached, the original's download fails and no file is written for either variant.
TEST_F(ImageCloudTest, AFailedDownloadCachesNothing) {
  const Clip clip = imageClip(kId, key("missing.webp"), key("missing_thumb.webp"));
  EXPECT_EQ(failureCode(service().loadOriginal(clip)), "object-not-found");
  EXPECT_TRUE(cachedFiles().isEmpty());
}

// Only the original's key is preset, and to a different key. ensureUploaded uploads both cached
// files to their standard keys and replaces it. The metadata says 640 by 480 because imageClip
// fixes that size, not the picture's 64 by 48.
TEST_F(ImageCloudTest, EnsureUploadedUploadsBothCachedFilesAndGivesTheKeys) {
  const PreparedClipboardImage prepared =
      service().prepare(test::encodeAs(test::patternImage(64, 48), "PNG"));
  waitFor(service().cachePrepared(prepared));
  const QString id = prepared.imageId();
  const Clip clip = imageClip(id, key("only-this-one.webp"));

  const Clip uploaded = waitFor(service().ensureUploaded(clip, uid_));
  EXPECT_EQ(uploaded.imageStorageKey(), key(id + ".webp"));
  EXPECT_EQ(uploaded.imageThumbnailStorageKey(), key(id + "_thumb.webp"));
  EXPECT_EQ(uploaded.imageByteSize(), prepared.imageWebp().size());
  EXPECT_EQ(uploaded.imageThumbnailByteSize(), prepared.thumbnailWebp().size());
  // Resetting the four fields the upload sets must give back the input clip, so no other field
  // changed.
  EXPECT_EQ(uploaded.copyWith({.imageStorageKey = clip.imageStorageKey(),
                               .imageThumbnailStorageKey = nullptr,
                               .imageByteSize = nullptr,
                               .imageThumbnailByteSize = nullptr}),
            clip);
  EXPECT_EQ(objectBytes(key(id + ".webp")), prepared.imageWebp());
  EXPECT_EQ(objectBytes(key(id + "_thumb.webp")), prepared.thumbnailWebp());
  EXPECT_EQ(
      objectResource(key(id + "_thumb.webp")).value("metadata").toObject(),
      QJsonObject(
          {{"imageHash", id}, {"width", "640"}, {"height", "480"}, {"variant", "thumbnail"}}));
}

// A clip built without the image payload type, and an image clip that already has both keys, come
// back unchanged. Nothing is uploaded, even though the local files are cached and the keys point
// at no objects.
TEST_F(ImageCloudTest, EnsureUploadedLeavesClipsThatNeedNoUpload) {
  cache(kId, ImageVariant::original, "full");
  cache(kId, ImageVariant::thumbnail, "small");
  const Clip text({.content = QStringLiteral("text"), .imageId = kId});
  const Clip both = imageClip(kId, key("gone.webp"), key("gone_thumb.webp"));
  for (const Clip& clip : {text, both})
    EXPECT_EQ(waitFor(service().ensureUploaded(clip, uid_)), clip);
  EXPECT_FALSE(exists(key(kId + ".webp")));
  EXPECT_FALSE(exists(key("gone.webp")));
}

// The checks run in order: id, then original, then thumbnail. Each fails with its own StateError
// before any upload, so no object exists afterwards.
TEST_F(ImageCloudTest, EnsureUploadedFailsBeforeUploadingWhenAFileIsMissing) {
  EXPECT_EQ(stateErrorOf(service().ensureUploaded(imageClip(QString()), uid_)),
            "Image clip is missing imageId");
  EXPECT_EQ(stateErrorOf(service().ensureUploaded(imageClip(kId), uid_)),
            "Local original for image " + kId + " is missing");
  cache(kId, ImageVariant::original, "full");
  EXPECT_EQ(stateErrorOf(service().ensureUploaded(imageClip(kId), uid_)),
            "Local thumbnail for image " + kId + " is missing");
  EXPECT_FALSE(exists(key(kId + ".webp")));
}

// The injected POST fault makes the full-size upload fail, and the thumbnail must then never reach
// storage.
TEST_F(ImageCloudTest, AFailedUploadOfTheFullSizeImageUploadsNoThumbnail) {
  cache(kId, ImageVariant::original, "full");
  cache(kId, ImageVariant::thumbnail, "small");
  emulator_->injectFault(QStringLiteral("/v0/b/"), test::CloudEmulator::Fault::ServerError, 1,
                         QStringLiteral("POST"));
  EXPECT_NE(failureCode(service().ensureUploaded(imageClip(kId), uid_)), "no failure");
  EXPECT_FALSE(exists(key(kId + "_thumb.webp")));
}

// A 30 by 20 PNG goes through the cached WebP and back to a 30 by 20 PNG. With nothing cached the
// call is a StateError, while a truncated cached file fails later as a FormatError.
TEST_F(ImageCloudTest, CopyablePngDecodesTheFullSizeImage) {
  const PreparedClipboardImage prepared =
      service().prepare(test::encodeAs(test::patternImage(30, 20), "PNG"));
  waitFor(service().cachePrepared(prepared));
  const QByteArray png = waitFor(service().copyablePng(imageClip(prepared.imageId())));
  EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(30, 20));

  EXPECT_EQ(stateErrorOf(service().copyablePng(imageClip(kId))), "Image data is unavailable");
  // A cached file cut short is read, and fails to decode.
  cache(kId, ImageVariant::original, prepared.imageWebp().left(40));
  // ADD_FAILURE runs only if decoding did not throw; any exception other than FormatError escapes
  // and fails the test.
  try {
    waitFor(service().copyablePng(imageClip(kId)));
    ADD_FAILURE() << "a damaged file decoded";
  } catch (const FormatError& error) {
    EXPECT_EQ(error.message(), "Stored image cannot be decoded");
  }
}

}  // namespace
}  // namespace quillet
