// StorageReference: paths and the calls it forwards to the StorageClient.
#include "cloud/storage.h"
#include "cloud/storage_client.h"

namespace quillet::cloud {

// Empty segments are dropped: "/a//b/" becomes "a/b", and "" or "/" is the bucket root "".
StorageReference::StorageReference(std::shared_ptr<StorageClient> client, QString fullPath)
    : client_(std::move(client)),
      fullPath_(fullPath.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'))) {}

// The last segment, so "a/b" names "b" and the root names "".
QString StorageReference::name() const {
  return fullPath_.section(QLatin1Char('/'), -1);
}

// Joining with "/" also works from the root, because the constructor removes the empty segment: ""
// plus "x" gives "x".
StorageReference StorageReference::child(const QString& relativePath) const {
  return StorageReference(client_, fullPath_ + QLatin1Char('/') + relativePath);
}

quillet::Task<FullMetadata> StorageReference::putData(QByteArray bytes,
                                                      SettableMetadata metadata) const {
  return client_->upload(fullPath_, std::move(bytes), std::move(metadata));
}

quillet::Task<QByteArray> StorageReference::getData(qint64 maxSize) const {
  return client_->download(fullPath_, maxSize);
}

quillet::Task<ListResult> StorageReference::list(int maxResults, QString pageToken) const {
  return client_->list(fullPath_, maxResults, std::move(pageToken));
}

quillet::Task<ListResult> StorageReference::listAll() const {
  // The loop uses copies of the client and path rather than members, so it does not read this
  // object after suspending.
  auto client = client_;
  const QString path = fullPath_;
  ListResult all;
  QString pageToken;
  // Pages are fetched one after another at the largest page size, and an empty token ends the
  // loop.
  do {
    ListResult page = co_await client->list(path, 1000, pageToken);
    all.items += page.items;
    all.prefixes += page.prefixes;
    if (!page.nextPageToken.isEmpty() && page.nextPageToken == pageToken)
      break;  // a server that hands out the same page again would never end
    pageToken = page.nextPageToken;
  } while (!pageToken.isEmpty());
  co_return all;
}

quillet::Task<void> StorageReference::deleteObject() const {
  return client_->remove(fullPath_);
}

}  // namespace quillet::cloud
