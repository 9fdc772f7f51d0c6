/*
 * Carries every REST exchange with the database. call() attaches the user's token and retries once
 * after a 401. get(), transaction() and the write queue's send() build on it, while write() only
 * checks the path and enqueues, so writes reach the server in queue order. childEvents() shares
 * one ListenConnection per path: the first listener creates it and the last one to leave stops it.
 * followUser() restarts those connections when the uid changes, and serverReachable() nudges the
 * queue. Coroutines take shared_from_this, so the client must be owned by a shared_ptr.
 */
#include "cloud/database_client.h"

#include <QCborMap>
#include <QCryptographicHash>
#include <QStandardPaths>

#include "cloud/errors.h"
#include "cloud/json.h"
#include "cloud/listen_connection.h"
#include "cloud/rest_errors.h"
#include "core/awaitables.h"

namespace quillet::cloud {
namespace {

// The vendor's clients give up on a transaction after this many tries.
constexpr int kTransactionTries = 25;

CloudError notConfigured() {
  return CloudError(QStringLiteral("not-configured"),
                    QStringLiteral("The cloud is not configured for this installation"));
}

}  // namespace

// Any media type other than JSON becomes invalid-response before parsing. A parser FormatError is
// rethrown as invalid-response, with `what` naming the source.
QCborValue readJsonReply(const HttpReply& reply, const QString& what) {
  if (reply.mediaType() != "application/json")
    throw invalidResponse(QStringLiteral("%1 answered with \"%2\" instead of JSON")
                              .arg(what, QString::fromLatin1(reply.mediaType())));
  try {
    return parseJson(reply.body);
  } catch (const quillet::FormatError& error) {
    throw invalidResponse(what + QStringLiteral(" answered with malformed JSON: ") +
                          error.message());
  }
}

DatabaseClient::DatabaseClient(std::shared_ptr<HttpClient> http, std::shared_ptr<AuthClient> auth,
                               AppOptions options)
    : http_(std::move(http)), auth_(std::move(auth)), options_(std::move(options)) {
  // send() holds the client while a write is on its way; a queue closed by
  // the destructor sends nothing more.
  queue_ = std::make_unique<WriteQueue>([this](const PendingWrite& write) { return send(write); });
}

DatabaseClient::~DatabaseClient() {
  // Connections keep a raw pointer to this client (see childEvents), so they are stopped before
  // anything else is torn down. The queue is then reset so no further send() runs.
  for (auto& [path, connection] : connections_) connection->stop();
  queue_.reset();
}

void DatabaseClient::followUser() {
  // Without auth or project options, no subscription is made and userId_ stays empty.
  if (!auth_ || !options_.isConfigured()) return;
  const auto user = auth_->currentUser();
  userId_ = user ? user->uid : QString();
  std::weak_ptr<DatabaseClient> weak = weak_from_this();
  userSubscription_ = auth_->userChanges().listen([weak](const std::optional<User>& user) {
    auto self = weak.lock();
    if (!self) return;
    const QString uid = user ? user->uid : QString();
    // Repeated reports of the same uid restart nothing. Only an actual change of user restarts
    // every connection.
    if (uid == self->userId_) return;
    self->userId_ = uid;
    for (auto& [path, connection] : self->connections_) connection->restart();
  });
}

void DatabaseClient::setPersistenceEnabled(bool enabled) {
  // Only enabling has any effect: turning persistence off, or enabling it a second time, does
  // nothing. Configuration is required because the file name is derived from the database URL.
  if (!enabled || queue_->isPersistent() || !options_.isConfigured()) return;
  // One queue file per database, in the app's own data folder.
  const QString name = QString::fromLatin1(
      QCryptographicHash::hash(options_.databaseURL.toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(16));
  const QString file = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                       QStringLiteral("/cloud/writes-") + name + QStringLiteral(".sqlite");
  try {
    queue_->attachStore(WriteStore::open(file));
  } catch (const quillet::AppError& error) {
    // Writes still work, only not across a restart.
    qWarning("%s", qPrintable(error.message()));
  }
}

void DatabaseClient::checkPath(const QString& path) const {
  if (!options_.isConfigured()) throw notConfigured();
  for (const QString& segment : path.split(QLatin1Char('/'))) {
    // An empty path is the root and is allowed. Splitting "" yields one empty segment, which the
    // check below would otherwise reject.
    if (path.isEmpty()) break;
    // The 768 limit counts UTF-8 bytes. A key of 300 three-byte characters is 900 bytes and fails,
    // even though it has only 300 characters.
    if (segment.isEmpty() || segment.toUtf8().size() > 768)
      throw CloudError(QStringLiteral("invalid-argument"),
                       QStringLiteral("Invalid database path \"%1\"").arg(path));
    for (const QChar c : segment) {
      if (c == QLatin1Char('.') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
          c == QLatin1Char('[') || c == QLatin1Char(']') || c.unicode() < 0x20 ||
          c.unicode() == 0x7f)
        throw CloudError(QStringLiteral("invalid-argument"),
                         QStringLiteral("Invalid database path \"%1\": keys cannot contain "
                                        "\".\", \"$\", \"#\", \"[\", \"]\" or control characters")
                             .arg(path));
    }
  }
}

QUrl DatabaseClient::restUrl(const QString& path, const QString& token,
                             const QueryItems& extra) const {
  QUrl url(options_.databaseURL);
  QString encoded = url.path(QUrl::FullyEncoded);
  while (encoded.endsWith(QLatin1Char('/'))) encoded.chop(1);
  for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    encoded += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
  encoded += path.isEmpty() ? QStringLiteral("/.json") : QStringLiteral(".json");
  url.setPath(encoded, QUrl::StrictMode);
  QueryItems query;
  // The token goes first as the "auth" parameter. A call without a token sends no such parameter.
  if (!token.isEmpty()) query.append({QStringLiteral("auth"), token});
  query += extra;
  return withQuery(url, query);
}

quillet::Task<HttpReply> DatabaseClient::call(QByteArray verb, QString path, QueryItems query,
                                              QByteArray body, Headers headers) {
  auto self = shared_from_this();
  for (int attempt = 0;; ++attempt) {
    const QString token = co_await auth_->requestToken(attempt > 0);
    QNetworkRequest request = http_->request(restUrl(path, token, query));
    if (!body.isEmpty())
      request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    HttpReply reply = co_await http_->send(request, verb, body);
    // A 401 with a token may only mean the token expired early: one fresh try.
    if (reply.status == 401 && attempt == 0 && !token.isEmpty()) continue;
    co_return reply;
  }
}

quillet::Task<QCborValue> DatabaseClient::get(QString path) {
  checkPath(path);
  auto self = shared_from_this();
  const HttpReply reply = co_await call("GET", path, {}, {}, {});
  if (!reply.isSuccess()) throw databaseError(reply);
  co_return readJsonReply(reply, QStringLiteral("The database"));
}

quillet::Task<void> DatabaseClient::write(QString path, QCborValue value, bool remove) {
  checkPath(path);
  PendingWrite write;
  write.path = path;
  write.remove = remove;
  // A removal leaves json empty, so the DELETE goes out without a body and without a Content-Type
  // header.
  if (!remove) write.json = toJson(value);
  co_await queue_->enqueue(std::move(write));
}

quillet::Task<void> DatabaseClient::send(PendingWrite write) {
  auto self = shared_from_this();
  const QueryItems query{{QStringLiteral("print"), QStringLiteral("silent")}};
  const HttpReply reply =
      co_await call(write.remove ? "DELETE" : "PUT", write.path, query, write.json, {});
  if (!reply.isSuccess()) throw databaseError(reply);
  // "print=silent" answers 204 without a body; a 200 must at least be JSON.
  if (reply.status != 204 && !reply.body.isEmpty())
    readJsonReply(reply, QStringLiteral("The database"));
}

void DatabaseClient::serverReachable() {
  queue_->nudge();
}

quillet::Task<TransactionResult> DatabaseClient::transaction(
    QString path, std::function<TransactionDecision(const QCborValue&)> handler) {
  checkPath(path);
  auto self = shared_from_this();
  const QString key = path.section(QLatin1Char('/'), -1);
  // The X-Firebase-ETag header asks the server for the node's ETag, which the conditional PUT
  // below needs.
  HttpReply reply = co_await call("GET", path, {}, {}, {{"X-Firebase-ETag", "true"}});
  if (!reply.isSuccess()) throw databaseError(reply);
  QCborValue current = readJsonReply(reply, QStringLiteral("The database"));
  QByteArray etag = reply.header("etag");
  for (int tries = 0; tries < kTransactionTries; ++tries) {
    // The ETag is checked on every round, including the one taken from a 412 refusal.
    if (etag.isEmpty()) throw invalidResponse(QStringLiteral("The database sent no ETag"));
    const TransactionDecision decision = handler(current);
    // An abort returns the value the handler saw, with committed false.
    if (decision.isAbort()) co_return TransactionResult{false, DataSnapshot(key, current)};
    // Not silent: a refusal must carry the current value and its tag, and a
    // silent reply has no body.
    reply = co_await call("PUT", path, {}, toJson(decision.value()), {{"if-match", etag}});
    if (reply.isSuccess()) co_return TransactionResult{true, DataSnapshot(key, decision.value())};
    // Any error other than 412 ends the transaction at once. Only 412 loops, so 25 refusals in a
    // row end in max-retries.
    if (reply.status != 412) throw databaseError(reply);
    // Somebody else wrote first: the refusal carries the newer value and tag.
    current = readJsonReply(reply, QStringLiteral("The database"));
    etag = reply.header("etag");
  }
  throw CloudError(QStringLiteral("max-retries"),
                   QStringLiteral("The transaction on /%1 gave up after %2 tries")
                       .arg(path)
                       .arg(kTransactionTries));
}

quillet::Stream<DataSnapshot> DatabaseClient::childEvents(QString path, QString orderBy,
                                                          ChildChange::Type type) {
  std::weak_ptr<DatabaseClient> weak = weak_from_this();
  return quillet::Stream<DataSnapshot>([weak, path, orderBy, type](auto onData, auto onError) {
    auto self = weak.lock();
    if (!self) return quillet::Subscription();
    try {
      self->checkPath(path);
    } catch (const CloudError&) {
      // The error is posted, so the handler runs after listen has returned, never inside it.
      if (onError)
        quillet::postToEventLoop([onError, error = std::current_exception()] { onError(error); });
      return quillet::Subscription();
    }
    // operator[] creates an empty entry on first use. The connection receives a raw pointer to
    // this client, which is why the destructor stops every connection.
    auto& connection = self->connections_[path];
    if (!connection) {
      connection = std::make_shared<ListenConnection>(self.get(), path);
      connection->start();
    }
    const int id = connection->addListener(type, orderBy, std::move(onData), std::move(onError));
    std::weak_ptr<ListenConnection> weakConnection = connection;
    // Both captures are weak, so the subscription may outlive the connection and the client. When
    // the last listener leaves, the connection is stopped and its map entry erased.
    return quillet::Subscription([weak, weakConnection, path, id] {
      auto connection = weakConnection.lock();
      if (!connection) return;
      connection->removeListener(id);
      if (connection->hasListeners()) return;
      connection->stop();
      if (auto self = weak.lock()) self->connections_.erase(path);
    });
  });
}

}  // namespace quillet::cloud
