// Cloud Storage behind StorageReference: the "v0" REST API with
// "Authorization: Firebase <ID token>" (refreshed once and retried after a 401).
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

#include "cloud/app.h"
#include "cloud/auth_client.h"
#include "cloud/http_client.h"
#include "cloud/storage.h"

namespace quillet::cloud {

// Every operation calls shared_from_this, so the client must be owned by a shared_ptr;
// StorageReference holds it that way, and the references that list creates share it too.
class StorageClient : public std::enable_shared_from_this<StorageClient> {
 public:
  StorageClient(std::shared_ptr<HttpClient> http, std::shared_ptr<AuthClient> auth,
                AppOptions options);

  quillet::Task<FullMetadata> upload(QString path, QByteArray bytes, SettableMetadata metadata);
  // Going over maxSize ends in "size-exceeded", which is checked before the HTTP status.
  quillet::Task<QByteArray> download(QString path, qint64 maxSize);
  // maxResults is clamped to 1..1000, and an empty pageToken asks for the first page.
  quillet::Task<ListResult> list(QString path, int maxResults, QString pageToken);
  quillet::Task<void> remove(QString path);

 private:
  void check(const QString& path) const;
  QUrl objectUrl(const QString& path) const;
  QUrl bucketUrl() const;
  quillet::Task<QNetworkRequest> authorized(QUrl url, bool forceRefresh);
  quillet::Task<HttpReply> call(QByteArray verb, QUrl url, QByteArray body, QByteArray contentType,
                                QList<QPair<QByteArray, QByteArray>> headers = {});

  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<AuthClient> auth_;
  AppOptions options_;
};

}  // namespace quillet::cloud
