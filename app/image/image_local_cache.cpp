#include "app/image/image_local_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/util/app_paths.h"
#include "core/awaitables.h"

namespace quillet {

namespace {

// The largest file read without a worker: a thumbnail's upper bound.
constexpr qint64 kReadInPlaceBytes = 2 * 1024 * 1024;

bool isSafePathComponent(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QChar(0))
      return false;
  }
  return true;
}

[[noreturn]] void failOn(const QString& what, const QString& path, const QString& reason) {
  throw FileSystemError(what + QStringLiteral(" \"") + path + QStringLiteral("\": ") + reason);
}

// QSaveFile writes beside the file and renames it over the old one, so a
// reader sees the old bytes or the new ones, never a mix, and a save that
// fails leaves the old file (or none) as it was: the half-written new one is
// dropped when `file` goes without commit(). commit() alone is not enough
// to learn of a failure, though: it ignores both a failure to flush its
// buffer (a full disk makes a small image an empty file) and one to sync the
// file to disk. Both are done and checked here first.
void writeFile(const QString& path, const QByteArray& bytes) {
  const QString folder = QFileInfo(path).path();
  if (!QDir().mkpath(folder))
    failOn(QStringLiteral("Cannot create folder"), folder,
           QString::fromLocal8Bit(std::strerror(errno)));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    failOn(QStringLiteral("Cannot write file"), path, file.errorString());
  if (file.write(bytes) != bytes.size() || !file.flush())
    failOn(QStringLiteral("Cannot write file"), path, file.errorString());
  if (::fsync(file.handle()) != 0)
    failOn(QStringLiteral("Cannot write file"), path, QString::fromLocal8Bit(std::strerror(errno)));
  if (!file.commit()) failOn(QStringLiteral("Cannot write file"), path, file.errorString());
}

// Nothing when the file does not exist.
std::optional<QByteArray> openFile(QFile& file) {
  if (file.open(QIODevice::ReadOnly)) return QByteArray();
  if (!file.exists()) return std::nullopt;
  failOn(QStringLiteral("Cannot read file"), file.fileName(), file.errorString());
}

QByteArray readAll(QFile& file) {
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    failOn(QStringLiteral("Cannot read file"), file.fileName(), file.errorString());
  return bytes;
}

std::optional<QByteArray> readFile(const QString& path) {
  QFile file(path);
  if (!openFile(file)) return std::nullopt;
  return readAll(file);
}

}  // namespace

std::optional<QString> ImageLocalCache::filePath(const QString& imageId, ImageVariant variant) {
  if (!isSafePathComponent(imageId)) return std::nullopt;
  return applicationSupportDirectory() + QStringLiteral("/clipboard-images/") + imageId +
         (variant == ImageVariant::thumbnail ? QStringLiteral("/thumbnail.webp")
                                             : QStringLiteral("/image.webp"));
}

Task<void> ImageLocalCache::save(QString imageId, ImageVariant variant, QByteArray bytes) const {
  const std::optional<QString> path = filePath(imageId, variant);
  if (!path) co_return;
  Task<void> written = runInBackground([path = *path, bytes] { writeFile(path, bytes); });
  co_await written;
}

Task<std::optional<QByteArray>> ImageLocalCache::read(QString imageId, ImageVariant variant) const {
  const std::optional<QString> path = filePath(imageId, variant);
  if (!path) co_return std::nullopt;
  // A small file (every thumbnail is one) is read in this turn of the loop:
  // that costs less than handing it to a worker and back. Larger ones are
  // read off the loop, so that a full-size image never stalls it.
  {
    QFile file(*path);
    if (!openFile(file)) co_return std::nullopt;
    if (file.size() <= kReadInPlaceBytes) co_return readAll(file);
  }
  Task<std::optional<QByteArray>> bytes =
      runInBackground([path = *path] { return readFile(path); });
  co_return co_await bytes;
}

}  // namespace quillet
