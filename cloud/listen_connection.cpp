/*
 * Runs one server-sent event stream for a database location and fans its events out to listeners.
 * connect() obtains an ID token, open() starts the GET, and readAvailable() feeds bytes through
 * the parser into handle(). handle() applies each event to cache_ and passes the resulting child
 * changes to dispatch(). Failures end in reconnect(), which schedules another connect() on
 * retryTimer_, or in park(), which keeps the stream closed until restart(). attempt_ numbers each
 * connect so that a coroutine still waiting for its token quits once a newer attempt, stop() or
 * restart() has superseded it.
 */
#include "cloud/listen_connection.h"

#include <QNetworkRequest>

#include "cloud/child_order.h"
#include "cloud/database_client.h"
#include "cloud/http_client.h"
#include "cloud/rest_errors.h"
#include "core/awaitables.h"

namespace quillet::cloud {
namespace {

// Back-off delays run 250, 500, 1000, 2000, 4000, 8000, then 10000 ms on every later retry,
// because reconnect() doubles the delay and caps it at kLastRetryMs.
constexpr int kFirstRetryMs = 250;
constexpr int kLastRetryMs = 10000;
// The server sends a keep-alive every 30 s; a stream silent for much longer
// than that is dead even if the socket does not know it yet.
constexpr int kIdleLimitMs = 100000;
// 1 MiB.
constexpr qint64 kReadAheadBytes = 1 << 20;

}  // namespace

ListenConnection::ListenConnection(DatabaseClient* client, QString path)
    : client_(client),
      path_(std::move(path)),
      manager_(std::make_unique<QNetworkAccessManager>()),
      backoffMs_(kFirstRetryMs) {
  retryTimer_.setSingleShot(true);
  idleTimer_.setSingleShot(true);
  // Each retry takes a fresh attempt number, so an older connect() still awaiting its token sees
  // the mismatch and returns without opening.
  QObject::connect(&retryTimer_, &QTimer::timeout, this,
                   [this] { quillet::detach(connect(++attempt_)); });
  QObject::connect(&idleTimer_, &QTimer::timeout, this, [this] {
    dropReply();
    reconnect(false);
  });
}

ListenConnection::~ListenConnection() {
  stop();
}

void ListenConnection::start() {
  quillet::detach(connect(++attempt_));
}

// Idempotent, so the destructor can call it after an explicit stop().
void ListenConnection::stop() {
  if (stopped_) return;
  stopped_ = true;
  client_ = nullptr;
  // Invalidates any connect() now suspended in requestToken().
  ++attempt_;
  retryTimer_.stop();
  idleTimer_.stop();
  dropReply();
}

// Clears every failure state, including the parked error, then opens at once without waiting out a
// back-off.
void ListenConnection::restart() {
  if (stopped_) return;
  parked_ = nullptr;
  forceRefresh_ = false;
  refreshedFor401_ = false;
  backoffMs_ = kFirstRetryMs;
  dropReply();
  reconnect(true);
}

int ListenConnection::addListener(ChildChange::Type type, const QString& orderBy,
                                  DataHandler onData, ErrorHandler onError) {
  auto listener = std::make_shared<Listener>();
  listener->id = nextListenerId_++;
  listener->type = type;
  listener->orderBy = splitPath(orderBy);
  listener->onData = std::move(onData);
  listener->onError = std::move(onError);
  // Only a complete copy is owed to a newcomer; before that, it hears children as later batches
  // bring them.
  listener->needsExisting = type == ChildChange::Type::Added && cache_.isComplete();
  listeners_.push_back(listener);
  // Posted, not called, so the caller receives the id before any handler runs; the weak pointer
  // and the active check skip a listener removed in the meantime.
  if (parked_) {
    // The stream is closed until the user changes: say why to the newcomer.
    std::weak_ptr<Listener> weakListener = listener;
    quillet::postToEventLoop([weakListener, error = parked_] {
      auto l = weakListener.lock();
      if (l && l->active && l->onError) l->onError(error);
    });
  }
  if (listener->needsExisting) {
    std::weak_ptr<ListenConnection> weakSelf = weak_from_this();
    std::weak_ptr<Listener> weakListener = listener;
    quillet::postToEventLoop([weakSelf, weakListener] {
      auto self = weakSelf.lock();
      auto l = weakListener.lock();
      // needsExisting is checked again because a dispatch() in between may already have delivered
      // the existing children.
      if (self && l && l->active && l->needsExisting) self->deliverExisting(*l);
    });
  }
  return listener->id;
}

void ListenConnection::removeListener(int id) {
  std::erase_if(listeners_, [id](const std::shared_ptr<Listener>& listener) {
    if (listener->id != id) return false;
    listener->active = false;
    return true;
  });
}

quillet::Task<void> ListenConnection::connect(quint64 attempt) {
  if (stopped_ || parked_) co_return;
  auto self = shared_from_this();
  // Held here so that it outlives the wait even if the app goes away.
  std::shared_ptr<AuthClient> auth = client_->auth();
  // Consumed here, so only this attempt forces a refresh.
  const bool force = std::exchange(forceRefresh_, false);
  QString token;
  try {
    token = co_await auth->requestToken(force);
  } catch (const CloudError& error) {
    // While the token was awaited, the connection may have been stopped or superseded by another
    // attempt.
    if (stopped_ || attempt != attempt_) co_return;
    if (isTransient(error)) {
      reconnect(false);
    } else {
      park(error);
    }
    co_return;
  }
  if (stopped_ || parked_ || attempt != attempt_) co_return;
  open(token);
}

void ListenConnection::open(const QString& token) {
  dropReply();
  parser_ = EventStreamParser();
  checkedHeaders_ = false;
  // A 401 earns a forced token refresh only when a token was actually sent.
  sentToken_ = !token.isEmpty();
  QNetworkRequest request = client_->http().request(client_->restUrl(path_, token));
  request.setRawHeader("Accept", "text/event-stream");
  request.setTransferTimeout(0);  // the idle watchdog judges a stream instead
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = HttpClient::start(*manager_, request, "GET");
  // The network thread reads no further ahead than this: without a bound, a
  // large event arriving faster than this thread takes it in would pile up
  // in transit, as much again as the event, on top of the parser's copy.
  reply->setReadBufferSize(kReadAheadBytes);
  reply_ = reply;
  // The reply is captured so that signals from a reply that is no longer current are ignored.
  QObject::connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (reply == reply_) readAvailable();
  });
  QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] {
    if (reply == reply_) replyFinished();
  });
  idleTimer_.start(kIdleLimitMs);
}

void ListenConnection::dropReply() {
  if (!reply_) return;
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  // Disconnected before abort(), because abort() emits finished and would otherwise reach
  // replyFinished().
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
  idleTimer_.stop();
}

void ListenConnection::reconnect(bool now) {
  if (stopped_ || parked_) return;
  ++attempt_;
  // An immediate retry leaves the back-off as it is; only a delayed retry doubles it.
  retryTimer_.start(now ? 0 : backoffMs_);
  if (!now) backoffMs_ = std::min(backoffMs_ * 2, kLastRetryMs);
}

void ListenConnection::park(const CloudError& error) {
  report(error);
  parked_ = std::make_exception_ptr(error);
  retryTimer_.stop();
  dropReply();
}

void ListenConnection::report(const CloudError& error) {
  const auto failure = std::make_exception_ptr(error);
  // Iterates over a copy because an error handler may add or remove listeners.
  const auto listeners = listeners_;
  for (const auto& listener : listeners)
    if (listener->active && listener->onError) listener->onError(failure);
}

void ListenConnection::readAvailable() {
  auto self = shared_from_this();  // a listener may drop the last subscription
  QNetworkReply* reply = reply_;
  if (!checkedHeaders_) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body of a failed reply stays unread so that replyFinished() can read it whole.
    if (status != 200) return;  // an error reply: read whole when it has finished
    checkedHeaders_ = true;
    const QByteArray type = mediaType(reply->rawHeader("Content-Type"));
    if (type != "text/event-stream") {
      report(invalidResponse(QStringLiteral("The database stream of /%1 answered with \"%2\"")
                                 .arg(path_, QString::fromLatin1(type))));
      dropReply();
      reconnect(false);
      return;
    }
  }
  // Any arriving data counts as life, so the watchdog restarts on each chunk.
  idleTimer_.start(kIdleLimitMs);
  std::vector<ServerSentEvent> events;
  try {
    parser_.feed(reply->readAll(), events);
    // Each event's bytes are let go of as it is read, before it is handled.
    for (ServerSentEvent& event : events)
      if (!handle(parseDatabaseEvent(std::move(event)))) return;
  } catch (const quillet::FormatError& error) {
    report(invalidResponse(QStringLiteral("The database stream of /%1 sent a bad event: %2")
                               .arg(path_, error.message())));
    // The copy may have missed a change: the next stream's first put sets it right.
    dropReply();
    reconnect(false);
  }
}

bool ListenConnection::handle(const DatabaseEvent& event) {
  switch (event.kind) {
    case DatabaseEvent::Kind::Put:
    case DatabaseEvent::Kind::Patch: {
      // A put at the root replaces the whole node, which shows the stream is healthy. It resets
      // the back-off and allows another 401 refresh.
      const bool whole = event.kind == DatabaseEvent::Kind::Put && event.path.isEmpty();
      const std::vector<ChildChange> changes = cache_.apply(event);
      if (whole) {
        backoffMs_ = kFirstRetryMs;
        refreshedFor401_ = false;
        client_->serverReachable();
      }
      dispatch(changes);
      // A data handler may have stopped the connection or caused the reply to be dropped.
      return reply_ != nullptr && !stopped_;
    }
    case DatabaseEvent::Kind::Cancel:
      park(CloudError(
          QStringLiteral("permission-denied"),
          QStringLiteral("The server cancelled the stream of /%1%2")
              .arg(path_, event.data.isString() ? QStringLiteral(": ") + event.data.toString()
                                                : QString())));
      return false;
    case DatabaseEvent::Kind::AuthRevoked:
      forceRefresh_ = true;
      dropReply();
      reconnect(true);
      return false;
    default:
      return true;
  }
}

void ListenConnection::replyFinished() {
  auto self = shared_from_this();
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  reply->deleteLater();
  idleTimer_.stop();
  if (stopped_ || parked_) return;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // An invalid status means no HTTP answer arrived; a 200 that finishes means the server closed a
  // working stream.
  if (!status.isValid() || status.toInt() == 200) {
    // Dropped (or never reached): not the listeners' business; try again.
    reconnect(false);
    return;
  }
  HttpReply failed;
  failed.status = status.toInt();
  failed.body = reply->readAll();
  // refreshedFor401_ resets only on a whole put or restart(), so a second 401 in a row is treated
  // as a database error, parking the stream or retrying with back-off.
  if (failed.status == 401 && sentToken_ && !refreshedFor401_) {
    refreshedFor401_ = true;
    forceRefresh_ = true;
    reconnect(true);
    return;
  }
  const CloudError error = databaseError(failed);
  if (isTransient(error)) {
    report(error);
    reconnect(false);
  } else {
    park(error);
  }
}

void ListenConnection::dispatch(const std::vector<ChildChange>& changes) {
  const auto listeners = listeners_;
  for (const auto& listener : listeners) {
    if (!listener->active) continue;
    if (listener->needsExisting) {
      // The copy already holds this batch: everything it has is news to it.
      deliverExisting(*listener);
      continue;
    }
    std::vector<DataSnapshot> matching;
    for (const ChildChange& change : changes)
      if (change.type == listener->type) matching.emplace_back(change.key, change.value);
    if (matching.empty()) continue;
    // Removed children are sorted with an empty order-by list instead of the listener's.
    sortChildren(matching,
                 listener->type == ChildChange::Type::Removed ? QStringList() : listener->orderBy);
    for (const DataSnapshot& snapshot : matching) {
      // A handler may remove its own listener, so active is checked before every snapshot.
      if (!listener->active) break;
      listener->onData(snapshot);
    }
  }
}

void ListenConnection::deliverExisting(Listener& listener) {
  // Cleared first, so a posted delivery or a dispatch() that runs during the handlers does not
  // repeat it.
  listener.needsExisting = false;
  std::vector<DataSnapshot> children = cache_.children();
  sortChildren(children, listener.orderBy);
  for (const DataSnapshot& child : children) {
    if (!listener.active) break;
    listener.onData(child);
  }
}

}  // namespace quillet::cloud
