// ImageLocalCache: the image files kept on this computer, one folder per
// image id below the application-support folder:
//
//   <application support>/clipboard-images/<image id>/image.webp      original
//   <application support>/clipboard-images/<image id>/thumbnail.webp  thumbnail
//
// The application-support folder is asked for afresh at every access. An
// image id becomes a folder name only when it is safe as one path component;
// ids from the cloud may be anything, and for any other id nothing is read or
// written. Files are never deleted here.
//
// The file work runs on a background worker; the tasks end on the event loop.
// Failures of the file system reach the caller as FileSystemError.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "app/image/image_storage.h"
#include "core/errors.h"
#include "core/task.h"

namespace quillet {

// A file or folder that could not be read or written.
class FileSystemError : public AppError {
 public:
  using AppError::AppError;
  QString kind() const override { return QStringLiteral("FileSystemException"); }
};

class ImageLocalCache {
 public:
  // The file of that variant, or std::nullopt when the id is not safe as one
  // path component: empty, "." or "..", or holding "/", "\", ":" or a NUL.
  static std::optional<QString> filePath(const QString& imageId, ImageVariant variant);

  // Writes the bytes to the variant's file (making its folders first),
  // replacing the file as a whole, and flushes them to disk before it ends.
  // Writes nothing for an unsafe id. When any part of the write fails (a
  // full disk), it fails with FileSystemError and the file is as it was
  // before, or still missing: never empty or cut short.
  Task<void> save(QString imageId, ImageVariant variant, QByteArray bytes) const;

  // All bytes of the variant's file, or std::nullopt when there is no such
  // file or the id is unsafe. A damaged file is read like any other.
  Task<std::optional<QByteArray>> read(QString imageId, ImageVariant variant) const;
};

}  // namespace quillet
