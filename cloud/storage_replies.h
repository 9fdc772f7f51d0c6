// What the storage service's JSON answers say, read without trusting them:
// an object's metadata and one page of a folder listing.
#pragma once

#include <QCborValue>
#include <QString>
#include <QStringList>

#include "cloud/storage.h"

namespace quillet::cloud {

// The metadata of an object ({"name", "bucket", "contentType", "size", ...}).
// The size comes as a decimal text (the service's form) or a number. Throws
// CloudError "invalid-response" when the answer is not an object, names no
// object or gives a size that is not a count of bytes.
FullMetadata readStorageMetadata(const QCborValue& reply);

// One page of a listing, as full paths: the objects ("items", each an object
// with its "name") and the folders ("prefixes", each a path ending in "/",
// given here without it). Throws CloudError "invalid-response" when the
// answer is not an object or an entry is not of that shape.
struct StorageListPage {
  QStringList items;
  QStringList prefixes;
  QString nextPageToken;  // empty on the last page
};
StorageListPage readStorageList(const QCborValue& reply);

}  // namespace quillet::cloud
