/*
 * Talks to the storage REST API on behalf of StorageReference. Each operation validates the
 * configuration and path with check, builds a URL from bucketUrl or objectUrl, and sends it
 * through call, which adds the ID token and retries once with a refreshed token after a 401.
 * download repeats those token and retry steps around http_->start instead, because it must watch
 * the reply while it streams. Failing replies become CloudErrors through storageError, and
 * successful JSON bodies go to the storage_replies readers.
 */
#include "cloud/storage_client.h"

#include <QCborMap>
#include <QNetworkReply>
#include <QRandomGenerator>

#include "cloud/database_client.h"
#include "cloud/errors.h"
#include "cloud/json.h"
#include "cloud/rest_errors.h"
#include "cloud/storage_replies.h"
#include "core/network_reply.h"

namespace quillet::cloud {
namespace {

// QUrl::toPercentEncoding keeps only unreserved characters, so "/" becomes "%2F" and a space
// becomes "%20".
QString encodeComponent(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

StorageClient::StorageClient(std::shared_ptr<HttpClient> http, std::shared_ptr<AuthClient> auth,
                             AppOptions options)
    : http_(std::move(http)), auth_(std::move(auth)), options_(std::move(options)) {}

// Runs before any request, in this order, so an unconfigured app, a missing bucket or a path with
// a control character (below 0x20, or 0x7f) fails without any network traffic.
void StorageClient::check(const QString& path) const {
  if (!options_.isConfigured())
    throw CloudError(QStringLiteral("not-configured"),
                     QStringLiteral("The cloud is not configured for this installation"));
  if (options_.storageBucket.isEmpty())
    throw CloudError(QStringLiteral("no-default-bucket"),
                     QStringLiteral("No storage bucket is configured"));
  for (const QChar c : path)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      throw CloudError(QStringLiteral("invalid-argument"),
                       QStringLiteral("Invalid storage path \"%1\"").arg(path));
}

QUrl StorageClient::bucketUrl() const {
  QString base = options_.storageUrl;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // Trailing slashes of storageUrl are dropped first, so a base ending in "/" still gives
  // ".../b/<bucket>/o" with single slashes.
  return QUrl(base + QStringLiteral("/b/") + encodeComponent(options_.storageBucket) +
              QStringLiteral("/o"));
}

// Example: path "a/b c" gives ".../o/a%2Fb%20c"; FullyEncoded keeps the bucket's escapes intact
// when the pieces are joined.
QUrl StorageClient::objectUrl(const QString& path) const {
  // The whole path is one URL component: its slashes are encoded too.
  return QUrl(bucketUrl().toString(QUrl::FullyEncoded) + QLatin1Char('/') + encodeComponent(path),
              QUrl::StrictMode);
}

quillet::Task<HttpReply> StorageClient::call(QByteArray verb, QUrl url, QByteArray body,
                                             QByteArray contentType,
                                             QList<QPair<QByteArray, QByteArray>> headers) {
  // The shared pointer keeps the client alive while the coroutine is suspended on the network.
  auto self = shared_from_this();
  for (int attempt = 0;; ++attempt) {
    // The first attempt takes the cached token; the second, reached only after a 401, forces a
    // refresh.
    const QString token = co_await auth_->requestToken(attempt > 0);
    QNetworkRequest request = http_->request(url);
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Firebase " + token.toUtf8());
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    HttpReply reply = co_await http_->send(request, verb, body);
    // The retry happens at most once, and only when a token was sent; a second 401, or a 401
    // without a token, goes back to the caller.
    if (reply.status == 401 && attempt == 0 && !token.isEmpty()) continue;
    co_return reply;
  }
}

quillet::Task<FullMetadata> StorageClient::upload(QString path, QByteArray bytes,
                                                  SettableMetadata metadata) {
  check(path);
  auto self = shared_from_this();
  const QString contentType = metadata.contentType.isEmpty()
                                  ? QStringLiteral("application/octet-stream")
                                  : metadata.contentType;
  QCborMap resource{{QStringLiteral("name"), path}, {QStringLiteral("contentType"), contentType}};
  if (!metadata.cacheControl.isEmpty())
    resource.insert(QStringLiteral("cacheControl"), metadata.cacheControl);
  if (!metadata.customMetadata.isEmpty()) {
    QCborMap custom;
    for (const auto& [name, value] : metadata.customMetadata) custom.insert(name, value);
    resource.insert(QStringLiteral("metadata"), custom);
  }
  // A boundary that the bytes do not contain.
  QByteArray boundary;
  // The boundary is a 64-bit random number in hex, zero-padded to 16 digits, drawn again while the
  // payload contains it so that it cannot end a part early.
  do {
    boundary =
        QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
  } while (bytes.contains(boundary));
  QByteArray body;
  body.reserve(bytes.size() + 512);
  // The body is multipart/related: the JSON metadata part, then the bytes under their own content
  // type, then the closing boundary followed by "--".
  body += "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n";
  body += toJson(resource);
  body += "\r\n--" + boundary + "\r\nContent-Type: " + contentType.toUtf8() + "\r\n\r\n";
  body += bytes;
  body += "\r\n--" + boundary + "--";

  const QUrl url = withQuery(bucketUrl(), {{QStringLiteral("name"), path}});
  const HttpReply reply =
      co_await call("POST", url, body, "multipart/related; boundary=" + boundary,
                    {{"X-Goog-Upload-Protocol", "multipart"}});
  if (!reply.isSuccess()) throw storageError(reply);
  co_return readStorageMetadata(readJsonReply(reply, QStringLiteral("The storage")));
}

quillet::Task<QByteArray> StorageClient::download(QString path, qint64 maxSize) {
  check(path);
  auto self = shared_from_this();
  const QUrl url = withQuery(objectUrl(path), {{QStringLiteral("alt"), QStringLiteral("media")}});
  for (int attempt = 0;; ++attempt) {
    const QString token = co_await auth_->requestToken(attempt > 0);
    QNetworkRequest request = http_->request(url);
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Firebase " + token.toUtf8());
    // start hands back the raw reply so its size can be watched while it arrives. owner
    // disconnects it and deletes it later when the attempt ends, whether through a retry, a throw
    // or a return.
    QNetworkReply* reply = http_->start(request, "GET");
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
      r->disconnect();
      r->deleteLater();
    });
    const std::shared_ptr<bool> tooLarge = abortWhenLargerThan(reply, maxSize);
    co_await quillet::finished(reply);
    // The size check comes before the status check, so an oversized reply is "size-exceeded"
    // whatever its status.
    if (*tooLarge)
      throw CloudError(
          QStringLiteral("size-exceeded"),
          QStringLiteral("The object %1 is larger than %2 bytes").arg(path).arg(maxSize));
    const HttpReply result = HttpClient::takeReply(*reply);
    if (result.status == 401 && attempt == 0 && !token.isEmpty()) continue;
    if (!result.isSuccess()) throw storageError(result);
    co_return result.body;
  }
}

quillet::Task<ListResult> StorageClient::list(QString path, int maxResults, QString pageToken) {
  check(path);
  auto self = shared_from_this();
  QString prefix = path;
  while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
  // The prefix gets one trailing slash unless it is the bucket root: "docs//" becomes "docs/" and
  // "" stays "". With the "/" delimiter only direct children come back, and deeper levels come
  // back as prefixes.
  if (!prefix.isEmpty()) prefix += QLatin1Char('/');
  // maxResults is clamped to 1..1000, so 0 sends 1 and 5000 sends 1000.
  QueryItems query{
      {QStringLiteral("prefix"), prefix},
      {QStringLiteral("delimiter"), QStringLiteral("/")},
      {QStringLiteral("maxResults"), QString::number(std::clamp(maxResults, 1, 1000))}};
  if (!pageToken.isEmpty()) query.append({QStringLiteral("pageToken"), pageToken});
  const QUrl url = withQuery(bucketUrl(), query);
  const HttpReply reply = co_await call("GET", url, {}, {});
  if (!reply.isSuccess()) throw storageError(reply);
  const StorageListPage page = readStorageList(readJsonReply(reply, QStringLiteral("The storage")));
  ListResult result;
  for (const QString& item : page.items) result.items.append(StorageReference(self, item));
  for (const QString& folder : page.prefixes)
    result.prefixes.append(StorageReference(self, folder));
  result.nextPageToken = page.nextPageToken;
  co_return result;
}

quillet::Task<void> StorageClient::remove(QString path) {
  check(path);
  auto self = shared_from_this();
  const HttpReply reply = co_await call("DELETE", objectUrl(path), {}, {});
  // Success carries no value; any non-success status throws.
  if (!reply.isSuccess()) throw storageError(reply);
}

}  // namespace quillet::cloud
