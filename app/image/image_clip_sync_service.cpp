/*
 * Joins the image processor, the local cache and the cloud storage for image clips. Public methods
 * forward to free coroutines that take the service or its parts by value. A load tries the cache
 * first, then downloads by the clip's storage key and caches what arrives. An upload reads both
 * cached files, sends the original and then the thumbnail, and yields a clip carrying the keys and
 * sizes.
 */
#include "app/image/image_clip_sync_service.h"

#include <vector>

#include "core/awaitables.h"
#include "core/errors.h"
#include "core/when_all.h"

namespace quillet {

// Every operation runs on a copy of the service (a few pointers), so the
// caller's instance, often a temporary, may go away while the task runs.
namespace {

// A missing key and an empty key both count as no key.
bool isNonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

// Both files are written at once, each on a worker of its own, so that the
// wait for the disk is paid once.
Task<void> cacheBoth(ImageLocalCache cache, PreparedClipboardImage prepared) {
  std::vector<Task<void>> writes;
  writes.push_back(cache.save(prepared.imageId(), ImageVariant::original, prepared.imageWebp()));
  writes.push_back(
      cache.save(prepared.imageId(), ImageVariant::thumbnail, prepared.thumbnailWebp()));
  co_await whenAll(std::move(writes));
}

Task<std::optional<QByteArray>> loadVariant(ImageClipSyncService service, Clip clip,
                                            ImageVariant variant) {
  // A clip without an image id has nothing to look up, so it yields nullopt and does not fail.
  const QString imageId = clip.imageId().value_or(QString());
  if (imageId.isEmpty()) co_return std::nullopt;

  Task<std::optional<QByteArray>> cached = service.cache().read(imageId, variant);
  // A cache hit returns without any network call.
  if (std::optional<QByteArray> bytes = co_await cached) co_return bytes;

  const bool original = variant == ImageVariant::original;
  const std::optional<QString> key =
      original ? clip.imageStorageKey() : clip.imageThumbnailStorageKey();
  if (!isNonEmpty(key)) co_return std::nullopt;
  // An unknown size becomes 0; the storage's download does not use it.
  const qint64 byteSize =
      (original ? clip.imageByteSize() : clip.imageThumbnailByteSize()).value_or(0);
  Task<QByteArray> download = service.storage().download(ImageStorageObject{*key, byteSize});
  QByteArray bytes = co_await download;
  // The downloaded bytes are cached so that the next load stays local; if that save fails, the
  // whole load fails even though the bytes arrived.
  Task<void> saved = service.cache().save(imageId, variant, bytes);
  co_await saved;
  co_return bytes;
}

Task<QByteArray> readCached(ImageLocalCache cache, QString imageId, ImageVariant variant) {
  Task<std::optional<QByteArray>> read = cache.read(imageId, variant);
  std::optional<QByteArray> bytes = co_await read;
  // Here a missing local file is an error, because an upload has no other source for the bytes.
  if (!bytes)
    throw StateError(QStringLiteral("Local ") + imageVariantName(variant) +
                     QStringLiteral(" for image ") + imageId + QStringLiteral(" is missing"));
  co_return *bytes;
}

Task<Clip> uploadIfNeeded(ImageClipSyncService service, Clip clip, QString uid) {
  if (!clip.isImage()) co_return clip;
  // Only a clip holding both keys skips the upload; with just one key, both files are uploaded
  // again.
  if (isNonEmpty(clip.imageStorageKey()) && isNonEmpty(clip.imageThumbnailStorageKey()))
    co_return clip;
  const QString imageId = clip.imageId().value_or(QString());
  // An image clip without an id cannot be uploaded and fails.
  if (imageId.isEmpty()) throw StateError(QStringLiteral("Image clip is missing imageId"));

  Task<QByteArray> readOriginal = readCached(service.cache(), imageId, ImageVariant::original);
  const QByteArray original = co_await readOriginal;
  Task<QByteArray> readThumbnail = readCached(service.cache(), imageId, ImageVariant::thumbnail);
  const QByteArray thumbnail = co_await readThumbnail;

  // Both carry the full-size image's size; the request is copied into the
  // upload before this lambda's references could go stale.
  auto upload = [&](ImageVariant variant, const QByteArray& bytes) {
    return service.storage().upload({.uid = uid,
                                     .imageHash = imageId,
                                     .variant = variant,
                                     .bytes = bytes,
                                     .width = clip.imageWidth(),
                                     .height = clip.imageHeight()});
  };
  // The uploads run one after the other. If the original fails, the thumbnail is not tried and no
  // keys are returned.
  Task<ImageStorageObject> uploadOriginal = upload(ImageVariant::original, original);
  const ImageStorageObject originalObject = co_await uploadOriginal;
  Task<ImageStorageObject> uploadThumbnail = upload(ImageVariant::thumbnail, thumbnail);
  const ImageStorageObject thumbnailObject = co_await uploadThumbnail;

  // The returned copy carries the keys and byte sizes that the storage reported.
  co_return clip.copyWith({.imageStorageKey = originalObject.key,
                           .imageThumbnailStorageKey = thumbnailObject.key,
                           .imageByteSize = originalObject.byteSize,
                           .imageThumbnailByteSize = thumbnailObject.byteSize});
}

Task<QByteArray> pngOfOriginal(ImageClipSyncService service, Clip clip) {
  Task<std::optional<QByteArray>> load =
      loadVariant(service, std::move(clip), ImageVariant::original);
  const std::optional<QByteArray> webp = co_await load;
  // Unlike the load methods, a missing id, key or file is an error here, since there is nothing to
  // copy.
  if (!webp) throw StateError(QStringLiteral("Image data is unavailable"));
  co_return service.processor().webpToPng(*webp);
}

}  // namespace

PreparedClipboardImage ImageClipSyncService::prepare(const QByteArray& bytes) const {
  return processor_.prepare(bytes);
}

Task<PreparedClipboardImage> ImageClipSyncService::prepareInBackground(QByteArray bytes) const {
  // The processor holds no state: the worker gets its own.
  co_return co_await runInBackground(
      [processor = processor_, bytes = std::move(bytes)] { return processor.prepare(bytes); });
}

Task<void> ImageClipSyncService::cachePrepared(PreparedClipboardImage prepared) const {
  // Each forwarding method passes a copy of the service or its parts, so the coroutine does not
  // depend on this instance.
  return cacheBoth(cache_, std::move(prepared));
}

Task<std::optional<QByteArray>> ImageClipSyncService::loadThumbnail(Clip clip) const {
  return loadVariant(*this, std::move(clip), ImageVariant::thumbnail);
}

Task<std::optional<QByteArray>> ImageClipSyncService::loadOriginal(Clip clip) const {
  return loadVariant(*this, std::move(clip), ImageVariant::original);
}

Task<Clip> ImageClipSyncService::ensureUploaded(Clip clip, QString uid) const {
  return uploadIfNeeded(*this, std::move(clip), std::move(uid));
}

Task<QByteArray> ImageClipSyncService::copyablePng(Clip clip) const {
  return pngOfOriginal(*this, std::move(clip));
}

Task<void> ImageClipSyncService::deleteOwnerContent(QString uid) const {
  // Deletion goes straight to the storage; the local cache is not touched here.
  return storage_.deleteOwnerContent(std::move(uid));
}

}  // namespace quillet
