// The small values shared by the image cache and the cloud image storage.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillet {

// Which of the two stored files of an image.
enum class ImageVariant {
  original,   // the full-size WebP
  thumbnail,  // the WebP thumbnail
};

// The bare name: "original" or "thumbnail".
QString imageVariantName(ImageVariant variant);
// The text form: "ImageVariant.original" or "ImageVariant.thumbnail".
QString toString(ImageVariant variant);

// A reference to a cloud object: its key and its length in bytes. Immutable.
struct ImageStorageObject {
  const QString key;
  const qint64 byteSize = 0;

  friend bool operator==(const ImageStorageObject&, const ImageStorageObject&) = default;
};

// One upload to the cloud object storage. Immutable:
//   ImageStorageUpload upload{.uid = uid, .imageHash = id, .variant = ImageVariant::thumbnail,
//                             .bytes = webp, .width = 640, .height = 480};
struct ImageStorageUpload {
  const QString uid;        // the signed-in user
  const QString imageHash;  // the image id
  const ImageVariant variant = ImageVariant::original;
  const QByteArray bytes;  // the WebP file
  const QString contentType = QStringLiteral("image/webp");
  // The size of the full-size image (for both variants), when the clip has it.
  const std::optional<qint64> width;
  const std::optional<qint64> height;
};

}  // namespace quillet
