// The kit's HTTP transport: one QNetworkAccessManager on the event loop,
// TLS that trusts the system's certificate authorities plus an optional
// extra file of them, and awaitable requests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include "core/task.h"

namespace quillet::cloud {

struct HttpReply {
  int status = 0;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;

  // The value of the header (case-insensitive name), empty when absent.
  QByteArray header(QByteArrayView name) const;
  // The media type of Content-Type, lower case, without parameters.
  QByteArray mediaType() const;
  bool isSuccess() const { return status >= 200 && status < 300; }
};

class HttpClient {
 public:
  // Throws CloudError "invalid-argument" when extraCaFile is given but holds
  // no certificate.
  explicit HttpClient(const QString& extraCaFile);
  ~HttpClient();

  // A request for url with the kit's TLS settings and a transfer time-out.
  QNetworkRequest request(const QUrl& url) const;

  // Starts the request through the proxy the environment names for it now
  // (environment_proxy.h). The caller owns the reply.
  QNetworkReply* start(const QNetworkRequest& request, const QByteArray& verb,
                       const QByteArray& body = {});
  // The same for a manager of the caller's own.
  static QNetworkReply* start(QNetworkAccessManager& manager, const QNetworkRequest& request,
                              const QByteArray& verb, const QByteArray& body = {});

  // Sends the request and yields the reply, whatever its status. Throws
  // CloudError "network-request-failed" when no HTTP reply came (no
  // connection, TLS failure, time-out, the reply cut short).
  quillet::Task<HttpReply> send(QNetworkRequest request, QByteArray verb, QByteArray body = {});

  QNetworkAccessManager& manager() { return *manager_; }

  // The QNetworkReply as an HttpReply once it has finished; throws like send().
  static HttpReply takeReply(QNetworkReply& reply);

 private:
  const QSslConfiguration& sslConfiguration() const;

  std::unique_ptr<QNetworkAccessManager> manager_;
  // Made at the first request when no certificates are added: the system's
  // TLS settings take tens of milliseconds to load, which a start without
  // the cloud, or before its first call, need not wait for.
  mutable std::optional<QSslConfiguration> ssl_;
};

// Aborts the reply as soon as a successful reply declares a length over
// maxSize or brings more body than that; the flag says whether it did.
std::shared_ptr<bool> abortWhenLargerThan(QNetworkReply* reply, qint64 maxSize);

// The media type of a Content-Type value, lower case, without parameters.
QByteArray mediaType(QByteArray contentType);

using QueryItems = QList<QPair<QString, QString>>;

// "application/x-www-form-urlencoded" text of the pairs (also the form of
// a URL's query).
QByteArray formEncode(const QueryItems& pairs);

// The URL with the pairs added to its query.
QUrl withQuery(QUrl url, const QueryItems& pairs);

}  // namespace quillet::cloud
