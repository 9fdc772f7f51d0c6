#include "app/image/firebase_image_storage.h"

#include <vector>

#include "cloud/storage.h"
#include "core/errors.h"
#include "core/when_all.h"

namespace quillet {

namespace {

// Ids this system makes: lowercase hexadecimal MD5 digests.
bool isDigestId(const QString& imageId) {
  if (imageId.size() != 32) return false;
  for (const QChar c : imageId) {
    if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
          (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
      return false;
  }
  return true;
}

cloud::SettableMetadata metadataFor(const ImageStorageUpload& upload) {
  cloud::SettableMetadata metadata;
  metadata.contentType = upload.contentType;
  // The bytes under a key never change (the key names their digest), so
  // every cache on the way may keep them.
  metadata.cacheControl = QStringLiteral("public,max-age=31536000,immutable");
  metadata.customMetadata.append({QStringLiteral("imageHash"), upload.imageHash});
  if (upload.width)
    metadata.customMetadata.append({QStringLiteral("width"), QString::number(*upload.width)});
  if (upload.height)
    metadata.customMetadata.append({QStringLiteral("height"), QString::number(*upload.height)});
  if (upload.variant == ImageVariant::thumbnail)
    metadata.customMetadata.append({QStringLiteral("variant"), QStringLiteral("thumbnail")});
  return metadata;
}

Task<void> deleteRecursively(cloud::StorageReference folder) {
  Task<cloud::ListResult> listing = folder.listAll();
  const cloud::ListResult content = co_await listing;
  std::vector<Task<void>> deletions;
  for (const cloud::StorageReference& object : content.items)
    deletions.push_back(object.deleteObject());
  for (const cloud::StorageReference& subfolder : content.prefixes)
    deletions.push_back(deleteRecursively(subfolder));
  Task<void> all = whenAll(std::move(deletions));
  co_await all;
}

}  // namespace

QString FirebaseImageStorage::objectKey(const QString& uid, const QString& imageId,
                                        ImageVariant variant) {
  const QString folder = QStringLiteral("users/") + uid + QStringLiteral("/images/");
  const bool thumbnail = variant == ImageVariant::thumbnail;
  if (isDigestId(imageId))
    return folder + imageId + (thumbnail ? QStringLiteral("_thumb.webp") : QStringLiteral(".webp"));
  return folder + imageId +
         (thumbnail ? QStringLiteral("/thumbnail.webp") : QStringLiteral("/image.webp"));
}

cloud::Storage& FirebaseImageStorage::storage() const {
  if (!storage_) throw StateError(QStringLiteral("The cloud app has not been initialised"));
  return *storage_;
}

// The members use `this` only before their first suspension, so a caller may
// drop the object while the task runs on.

Task<ImageStorageObject> FirebaseImageStorage::upload(ImageStorageUpload upload) const {
  const cloud::StorageReference reference =
      storage().ref(objectKey(upload.uid, upload.imageHash, upload.variant));
  Task<cloud::FullMetadata> put = reference.putData(upload.bytes, metadataFor(upload));
  co_await put;
  co_return ImageStorageObject{reference.fullPath(), upload.bytes.size()};
}

Task<QByteArray> FirebaseImageStorage::download(ImageStorageObject object) const {
  const cloud::StorageReference reference = storage().ref(object.key);
  Task<QByteArray> get = reference.getData(kMaxDownloadBytes);
  QByteArray bytes = co_await get;
  // An empty object is no image either; caching it would keep the image from
  // loading even after the object is repaired.
  if (bytes.isEmpty())
    throw StateError(QStringLiteral("Image object ") + object.key +
                     QStringLiteral(" returned no data"));
  co_return bytes;
}

Task<void> FirebaseImageStorage::deleteOwnerContent(QString uid) const {
  Task<void> deleted =
      deleteRecursively(storage().ref(QStringLiteral("users/") + uid + QStringLiteral("/images")));
  co_await deleted;
}

}  // namespace quillet
