// Query and DatabaseReference: paths and the calls they forward to the
// DatabaseClient.
#include <QUrl>

#include "cloud/database.h"
#include "cloud/database_client.h"

namespace quillet::cloud {
namespace {

QString normalizedPath(const QString& path) {
  return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

}  // namespace

Query::Query(std::shared_ptr<DatabaseClient> client, QString path, QString orderByChild)
    : client_(std::move(client)),
      path_(normalizedPath(path)),
      orderByChild_(std::move(orderByChild)) {}

QString Query::toString() const {
  // The address of the node, without the database URL's query (?ns=...).
  QString base = QUrl(client_->databaseUrl()).adjusted(QUrl::RemoveQuery).toString();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return path_.isEmpty() ? base : base + QLatin1Char('/') + path_;
}

Query Query::orderByChild(const QString& child) const {
  return Query(client_, path_, child);
}

quillet::Task<DataSnapshot> Query::get() const {
  auto client = client_;
  const QString path = path_;
  const QCborValue value = co_await client->get(path);
  co_return DataSnapshot(path.section(QLatin1Char('/'), -1), value);
}

quillet::Stream<DataSnapshot> Query::onChildAdded() const {
  return client_->childEvents(path_, orderByChild_, ChildChange::Type::Added);
}

quillet::Stream<DataSnapshot> Query::onChildChanged() const {
  return client_->childEvents(path_, orderByChild_, ChildChange::Type::Changed);
}

quillet::Stream<DataSnapshot> Query::onChildRemoved() const {
  return client_->childEvents(path_, orderByChild_, ChildChange::Type::Removed);
}

DatabaseReference::DatabaseReference(std::shared_ptr<DatabaseClient> client, QString path)
    : Query(std::move(client), std::move(path)) {}

QString DatabaseReference::key() const {
  return path_.section(QLatin1Char('/'), -1);
}

DatabaseReference DatabaseReference::child(const QString& relativePath) const {
  return DatabaseReference(client_, path_ + QLatin1Char('/') + relativePath);
}

quillet::Task<void> DatabaseReference::set(QCborValue value) const {
  return client_->write(path_, std::move(value), false);
}

quillet::Task<void> DatabaseReference::remove() const {
  return client_->write(path_, {}, true);
}

quillet::Task<TransactionResult> DatabaseReference::runTransaction(
    std::function<TransactionDecision(const QCborValue& current)> handler,
    bool applyLocally) const {
  // Listeners hear only what the server's stream reports, never a value
  // the kit merely tried; so no tentative value reaches them either way.
  (void)applyLocally;
  return client_->transaction(path_, std::move(handler));
}

}  // namespace quillet::cloud
