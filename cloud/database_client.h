// The realtime database behind Query and DatabaseReference: REST calls with
// the signed-in user's ID token (refreshed once and retried after a 401),
// the ordered write queue, transactions and the shared event streams.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>

#include "cloud/app.h"
#include "cloud/auth_client.h"
#include "cloud/database.h"
#include "cloud/http_client.h"
#include "cloud/node_cache.h"
#include "cloud/write_queue.h"

namespace quillet::cloud {

class ListenConnection;

class DatabaseClient : public std::enable_shared_from_this<DatabaseClient> {
 public:
  DatabaseClient(std::shared_ptr<HttpClient> http, std::shared_ptr<AuthClient> auth,
                 AppOptions options);
  ~DatabaseClient();

  // Restarts the event streams whenever the signed-in user changes (their
  // rights go with the user). Called once, right after construction.
  void followUser();

  // Keeps the write queue on disk in the app's data folder (see WriteQueue).
  void setPersistenceEnabled(bool enabled);

  QString databaseUrl() const { return options_.databaseURL; }

  quillet::Task<QCborValue> get(QString path);
  // Sets (or, with remove, deletes) the node through the write queue.
  quillet::Task<void> write(QString path, QCborValue value, bool remove);
  quillet::Task<TransactionResult> transaction(
      QString path, std::function<TransactionDecision(const QCborValue&)> handler);
  quillet::Stream<DataSnapshot> childEvents(QString path, QString orderBy, ChildChange::Type type);

  // For the event streams.
  HttpClient& http() { return *http_; }
  std::shared_ptr<AuthClient> auth() const { return auth_; }
  QUrl restUrl(const QString& path, const QString& token, const QueryItems& extra = {}) const;
  void serverReachable();  // a stream reached the server: queued writes may go now

  // Throws CloudError: "not-configured" without project options,
  // "invalid-argument" for a path with a character the database forbids
  // (. $ # [ ] and control characters), an empty segment or a key over 768 bytes.
  void checkPath(const QString& path) const;

 private:
  using Headers = QList<QPair<QByteArray, QByteArray>>;
  quillet::Task<HttpReply> call(QByteArray verb, QString path, QueryItems query, QByteArray body,
                                Headers headers);
  quillet::Task<void> send(PendingWrite write);
  void connectionIdle(const QString& path);

  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<AuthClient> auth_;
  AppOptions options_;
  std::unique_ptr<WriteQueue> queue_;
  std::map<QString, std::shared_ptr<ListenConnection>> connections_;
  quillet::Subscription userSubscription_;
  QString userId_;
};

// The value of a JSON reply, or a CloudError "invalid-response".
QCborValue readJsonReply(const HttpReply& reply, const QString& what);

}  // namespace quillet::cloud
