// Object storage of the cloud app (Cloud Storage for Firebase, "v0" REST API).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

#include "core/task.h"

namespace quillet::cloud {

class StorageClient;  // the implementation behind the references

using CustomMetadata = QList<QPair<QString, QString>>;  // in the order given

struct SettableMetadata {
  QString contentType;
  QString cacheControl;
  CustomMetadata customMetadata;
};

struct FullMetadata {
  QString fullPath;
  QString name;
  QString bucket;
  QString contentType;
  QString cacheControl;
  qint64 size = 0;
  CustomMetadata customMetadata;
};

class StorageReference;

struct ListResult {
  QList<StorageReference> items;
  QList<StorageReference> prefixes;
  QString nextPageToken;  // empty on the last page
};

class StorageReference {
 public:
  StorageReference(std::shared_ptr<StorageClient> client, QString fullPath);

  const QString& fullPath() const { return fullPath_; }
  QString name() const;
  StorageReference child(const QString& relativePath) const;

  // Uploads the bytes (replacing an object at this path) and yields the new
  // object's metadata.
  quillet::Task<FullMetadata> putData(QByteArray bytes, SettableMetadata metadata) const;

  // Downloads the object. Fails with CloudError "size-exceeded" when the object
  // is larger than maxSize bytes, without reading all of it, and with
  // "object-not-found" when there is none.
  quillet::Task<QByteArray> getData(qint64 maxSize) const;

  // One page of what lies directly below this path.
  quillet::Task<ListResult> list(int maxResults = 1000, QString pageToken = {}) const;
  // All pages.
  quillet::Task<ListResult> listAll() const;

  quillet::Task<void> deleteObject() const;

 private:
  std::shared_ptr<StorageClient> client_;
  QString fullPath_;
};

class Storage {
 public:
  virtual ~Storage() = default;
  virtual StorageReference ref(const QString& path = {}) = 0;
};

}  // namespace quillet::cloud
