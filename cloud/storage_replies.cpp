/*
 * Turns the storage service's JSON replies into FullMetadata and StorageListPage, throwing an
 * "invalid-response" CloudError for any shape the code does not accept. The required parts (an
 * object's name, a list item's name, a prefix's path) must be present and non-empty. Optional
 * fields that are absent fall back to empty text or zero.
 */
#include "cloud/storage_replies.h"

#include <QCborMap>

#include "cloud/rest_errors.h"

namespace quillet::cloud {
namespace {

// A list of the answer (parseJson reads a JSON array as a map keyed "0",
// "1", ...); absent is empty.
QCborMap listEntries(const QCborMap& reply, const QString& key, const QString& what) {
  const QCborValue value = reply.value(key);
  // Both an absent value and JSON null count as an empty list; a string or number in its place
  // throws.
  if (value.isUndefined() || value.isNull()) return {};
  if (!value.isMap()) throw invalidResponse(what + QStringLiteral(" is not a list"));
  return value.toMap();
}

// "123" or 123, a count of bytes; nullopt for anything else.
std::optional<qint64> byteCount(const QCborValue& value) {
  if (value.isInteger()) {
    const qint64 n = value.toInteger();
    // Negative integers are rejected.
    return n >= 0 ? std::optional(n) : std::nullopt;
  }
  if (!value.isString()) return std::nullopt;
  const QString text = value.toString();
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  // The string must parse in full and start with a digit, so "123" gives 123 while "+5", "-1" and
  // "" give nullopt.
  if (!ok || n < 0 || text.isEmpty() || !text.front().isDigit()) return std::nullopt;
  return n;
}

QString optionalText(const QCborMap& map, const QString& key) {
  // An absent field, or one that is not a string, reads as empty text.
  return map.value(key).toString();
}

}  // namespace

FullMetadata readStorageMetadata(const QCborValue& reply) {
  if (!reply.isMap())
    throw invalidResponse(QStringLiteral("The storage metadata is not an object"));
  const QCborMap map = reply.toMap();
  FullMetadata metadata;
  const QCborValue name = map.value(QStringLiteral("name"));
  if (!name.isString() || name.toString().isEmpty())
    throw invalidResponse(QStringLiteral("The storage metadata names no object"));
  metadata.fullPath = name.toString();
  // The short name is the last segment: "photos/cat.png" gives "cat.png".
  metadata.name = metadata.fullPath.section(QLatin1Char('/'), -1);
  metadata.bucket = optionalText(map, QStringLiteral("bucket"));
  metadata.contentType = optionalText(map, QStringLiteral("contentType"));
  metadata.cacheControl = optionalText(map, QStringLiteral("cacheControl"));
  const QCborValue size = map.value(QStringLiteral("size"));
  // Without a size field the size stays 0; a size field that is present but not a byte count
  // throws.
  if (!size.isUndefined()) {
    const std::optional<qint64> bytes = byteCount(size);
    if (!bytes) throw invalidResponse(QStringLiteral("The storage metadata gives no valid size"));
    metadata.size = *bytes;
  }
  const QCborValue custom = map.value(QStringLiteral("metadata"));
  if (custom.isMap()) {
    const QCborMap pairs = custom.toMap();
    // Custom values that are not strings read as empty text.
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it)
      metadata.customMetadata.append({it.key().toString(), it.value().toString()});
  }
  return metadata;
}

StorageListPage readStorageList(const QCborValue& reply) {
  if (!reply.isMap()) throw invalidResponse(QStringLiteral("The storage list is not an object"));
  const QCborMap map = reply.toMap();
  StorageListPage page;
  const QCborMap items =
      listEntries(map, QStringLiteral("items"), QStringLiteral("The storage list's items"));
  for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
    // An item that is not an object has no name, so it throws too.
    const QCborValue name = it.value().toMap().value(QStringLiteral("name"));
    if (!name.isString() || name.toString().isEmpty())
      throw invalidResponse(QStringLiteral("An item of the storage list names no object"));
    page.items.append(name.toString());
  }
  const QCborMap prefixes =
      listEntries(map, QStringLiteral("prefixes"), QStringLiteral("The storage list's prefixes"));
  for (auto it = prefixes.constBegin(); it != prefixes.constEnd(); ++it) {
    if (!it.value().isString())
      throw invalidResponse(QStringLiteral("A prefix of the storage list is not a path"));
    // Trailing slashes are stripped, so "docs/" gives "docs"; a prefix made only of slashes leaves
    // nothing and throws.
    QString folder = it.value().toString();
    while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    if (folder.isEmpty())
      throw invalidResponse(QStringLiteral("A prefix of the storage list is not a path"));
    page.prefixes.append(folder);
  }
  const QCborValue token = map.value(QStringLiteral("nextPageToken"));
  if (!token.isUndefined() && !token.isNull() && !token.isString())
    throw invalidResponse(QStringLiteral("The storage list's page token is not a text"));
  // An absent or null token reads as empty, which marks the last page.
  page.nextPageToken = token.toString();
  return page;
}

}  // namespace quillet::cloud
