/*
 * Wraps one QNetworkAccessManager. request() stamps each request with the TLS configuration and
 * the transfer time-out, start() picks the environment's proxy for that URL just before issuing
 * it, and send() awaits the reply and turns it, through takeReply(), into an HttpReply or a
 * CloudError. The TLS configuration is built in the constructor when extra authorities are given,
 * otherwise on first use. Free helpers look up headers, cap download sizes and form-encode query
 * pairs.
 */
#include "cloud/http_client.h"

#include <QNetworkReply>
#include <QSslCertificate>

#include "cloud/environment_proxy.h"
#include "cloud/errors.h"
#include "core/network_reply.h"

namespace quillet::cloud {
namespace {

// REST calls that take longer than this have failed; event streams set their
// own watchdog instead.
constexpr int kTransferTimeoutMs = 60000;

}  // namespace

QByteArray HttpReply::header(QByteArrayView name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

QByteArray mediaType(QByteArray contentType) {
  const qsizetype semicolon = contentType.indexOf(';');
  // "Text/HTML; charset=UTF-8" gives "text/html".
  if (semicolon >= 0) contentType.truncate(semicolon);
  return contentType.trimmed().toLower();
}

QByteArray HttpReply::mediaType() const {
  return cloud::mediaType(header("content-type"));
}

HttpClient::HttpClient(const QString& extraCaFile)
    : manager_(std::make_unique<QNetworkAccessManager>()) {
  if (!extraCaFile.isEmpty()) {
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(extraCaFile);
    if (extra.isEmpty())
      throw CloudError(
          QStringLiteral("invalid-argument"),
          QStringLiteral("The certificate file %1 holds no certificate").arg(extraCaFile));
    // The extra authorities are added to the system's list rather than replacing it, so ordinary
    // hosts still verify.
    QList<QSslCertificate> all = QSslConfiguration::systemCaCertificates();
    all += extra;
    ssl_ = QSslConfiguration::defaultConfiguration();
    ssl_->setCaCertificates(all);
  }
}

const QSslConfiguration& HttpClient::sslConfiguration() const {
  // The const method fills the mutable cache on its first call.
  if (!ssl_) ssl_ = QSslConfiguration::defaultConfiguration();
  return *ssl_;
}

HttpClient::~HttpClient() = default;

QNetworkRequest HttpClient::request(const QUrl& url) const {
  QNetworkRequest request(url);
  request.setSslConfiguration(sslConfiguration());
  request.setTransferTimeout(kTransferTimeoutMs);
  return request;
}

HttpReply HttpClient::takeReply(QNetworkReply& reply) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const auto error = reply.error();
  // An HTTP error status still brings a reply to read; a failed transport,
  // proxy or a body cut short (codes below the content errors) does not.
  if (!status.isValid() ||
      (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied))
    throw CloudError(
        QStringLiteral("network-request-failed"),
        QStringLiteral("Network request to %1 failed: %2")
            .arg(reply.url().adjusted(QUrl::RemoveQuery).toString(), reply.errorString()));
  HttpReply result;
  result.status = status.toInt();
  result.headers = reply.rawHeaderPairs();
  result.body = reply.readAll();
  return result;
}

QNetworkReply* HttpClient::start(QNetworkAccessManager& manager, const QNetworkRequest& request,
                                 const QByteArray& verb, const QByteArray& body) {
  // The proxy is set on the shared manager for each request, since the environment may change
  // between requests.
  manager.setProxy(proxyForUrl(request.url()));
  if (verb == "GET") return manager.get(request);
  return manager.sendCustomRequest(request, verb, body);
}

QNetworkReply* HttpClient::start(const QNetworkRequest& request, const QByteArray& verb,
                                 const QByteArray& body) {
  return start(*manager_, request, verb, body);
}

quillet::Task<HttpReply> HttpClient::send(QNetworkRequest request, QByteArray verb,
                                          QByteArray body) {
  QNetworkReply* reply = start(request, verb, body);
  // The deleter runs whether the await completes or the coroutine is destroyed early. disconnect()
  // drops connections such as the size watchers before deleteLater().
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
    r->disconnect();
    r->deleteLater();
  });
  co_await quillet::finished(reply);
  co_return takeReply(*reply);
}

std::shared_ptr<bool> abortWhenLargerThan(QNetworkReply* reply, qint64 maxSize) {
  auto tooLarge = std::make_shared<bool>(false);
  // Watch the size as it comes: a declared length over the limit stops the
  // download before the body, a body that grows past it stops it there.
  auto check = [reply, maxSize, tooLarge] {
    if (*tooLarge) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Error replies are not capped, so their bodies can still be read as errors.
    if (status < 200 || status >= 300) return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // With maxSize 100, a Content-Length of 150 aborts at metaDataChanged before any body arrives;
    // without a length, the reply aborts once more than 100 bytes are waiting to be read.
    if ((length.isValid() && length.toLongLong() > maxSize) || reply->bytesAvailable() > maxSize) {
      *tooLarge = true;
      reply->abort();
    }
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
  return tooLarge;
}

QByteArray formEncode(const QueryItems& pairs) {
  QByteArray out;
  for (const auto& [name, value] : pairs) {
    if (!out.isEmpty()) out.append('&');
    // toPercentEncoding escapes everything but unreserved characters, so ("a b", "x&y") gives
    // "a%20b=x%26y".
    out.append(QUrl::toPercentEncoding(name));
    out.append('=');
    out.append(QUrl::toPercentEncoding(value));
  }
  return out;
}

QUrl withQuery(QUrl url, const QueryItems& pairs) {
  if (pairs.isEmpty()) return url;
  QString query = url.query(QUrl::FullyEncoded);
  if (!query.isEmpty()) query += QLatin1Char('&');
  query += QString::fromLatin1(formEncode(pairs));
  url.setQuery(query, QUrl::StrictMode);
  return url;
}

}  // namespace quillet::cloud
