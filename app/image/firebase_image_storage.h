// FirebaseImageStorage: the image files of the signed-in user in the cloud
// object storage, below "users/<uid>/images".
//
// Object keys, for an image id <id>:
//   32 lowercase hexadecimal digits  users/<uid>/images/<id>.webp
//                                    users/<uid>/images/<id>_thumb.webp
//   any other id                     users/<uid>/images/<id>/image.webp
//                                    users/<uid>/images/<id>/thumbnail.webp
//
// Every object is uploaded as "image/webp", cacheable for a year and
// immutable, with the custom metadata "imageHash", "width" and "height" (when
// known) and, on thumbnails, "variant" = "thumbnail". Downloads are capped at
// 10 MiB. Failures of the cloud reach the caller as they come (CloudError).
#pragma once

#include <QByteArray>
#include <QString>

#include "app/image/image_storage.h"
#include "core/task.h"

namespace quillet::cloud {
class Storage;
}

namespace quillet {

class FirebaseImageStorage {
 public:
  static constexpr qint64 kMaxDownloadBytes = 10'485'760;

  // Over no storage (no cloud app): every call fails with a StateError.
  FirebaseImageStorage() = default;
  // Over the given storage, which outlives every call.
  explicit FirebaseImageStorage(cloud::Storage& storage) : storage_(&storage) {}

  static QString objectKey(const QString& uid, const QString& imageId, ImageVariant variant);

  // Puts the bytes at the key of the upload's image and variant, replacing
  // any object there, and yields the key and the number of bytes.
  Task<ImageStorageObject> upload(ImageStorageUpload upload) const;

  // The object's bytes (its byteSize is not used). Fails with the storage's
  // "size-exceeded" over 10 MiB and with StateError
  // "Image object <key> returned no data" when it gives nothing.
  Task<QByteArray> download(ImageStorageObject object) const;

  // Deletes every object below "users/<uid>/images", folder level by folder
  // level, all deletions of a level at once. When any fails, fails with the
  // first failure after all have ended.
  Task<void> deleteOwnerContent(QString uid) const;

 private:
  cloud::Storage& storage() const;

  cloud::Storage* storage_ = nullptr;  // null: the default app's
};

}  // namespace quillet
