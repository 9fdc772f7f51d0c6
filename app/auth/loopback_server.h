// LoopbackServer: the sign-in's short-lived HTTP listener on 127.0.0.1, where
// the browser brings the authorization code back (RFC 8252 7.3).
//
// Anything on the machine can connect, so the server trusts nothing: it reads
// one request head per connection within the parser's limits, hands every
// request it could read (and every one it could not, as malformed) to the
// handler, and closes the connection after the one reply. A connection that
// does not deliver its head within the head timeout is closed without a reply;
// when kMaxConnections are open, a new one takes the place of the oldest that
// has not delivered its head yet or has had its whole reply and only lingers
// (so neither idle nor answered connections can lock the browser out), or is
// closed when every open one has its reply being written. Nothing here blocks
// the event loop.
//
// Event-loop thread only. close() (or destruction) ends listening and drops
// every open connection at once; the port is free again afterwards.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <memory>

#include "app/auth/http_request_parser.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/task.h"

class QTcpSocket;
class QTimer;

namespace quillet {

// The listener cannot be opened, or a reply could not be delivered because
// the connection broke (the browser went away, or the listener closed).
class LoopbackIoError : public AppError {
 public:
  using AppError::AppError;
  QString kind() const override { return QStringLiteral("SocketException"); }
};

// One request that reached the listener, and its reply.
class LoopbackRequest : public QObject {
  Q_OBJECT

 public:
  // Of a request that could be read: its method and its target (path and
  // query, as sent). Both are empty when isMalformed().
  const QByteArray& method() const { return method_; }
  const QByteArray& target() const { return target_; }
  bool isMalformed() const { return malformed_; }

  // Sends the reply (the status, a plain UTF-8 text and the headers the
  // sign-in's pages carry) and closes the connection: completes once the whole
  // reply is handed to the system and the sending side is shut; fails with
  // LoopbackIoError when the connection broke first. The connection then
  // lingers, discarding input, until the peer closes it or the timeout
  // passes. Call it once.
  Task<void> reply(int status, const QString& text);

 private:
  friend class LoopbackServer;
  LoopbackRequest(QTcpSocket* socket, std::chrono::milliseconds timeout, QObject* parent);
  ~LoopbackRequest() override;

  void onReadable();
  // Hands the outcome to whoever waits for the reply, in a later turn.
  void finishReply();

  QTcpSocket* socket_;
  QTimer* deadline_;
  const std::chrono::milliseconds timeout_;
  HttpRequestParser parser_;
  QByteArray method_;
  QByteArray target_;
  bool malformed_ = false;
  bool handed_ = false;    // the request went to the handler
  bool answered_ = false;  // the whole reply is sent: the connection only lingers
  bool broken_ = false;    // aborted, or an error left the reply undelivered
  std::unique_ptr<Completer<void>> replied_;
};

class LoopbackServer : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kHeadTimeout{10000};
  static constexpr int kMaxConnections = 64;

  // Listens on 127.0.0.1 at a port the system picks; throws LoopbackIoError
  // when it cannot. A connection has `headTimeout` to deliver its request
  // head, and as long again to take its reply.
  explicit LoopbackServer(std::chrono::milliseconds headTimeout = kHeadTimeout);
  ~LoopbackServer() override;

  quint16 port() const { return port_; }

  // Called for every request, on the event loop, inside the turn that read
  // it; an empty handler (the default) closes requests unanswered.
  void setRequestHandler(std::function<void(LoopbackRequest&)> handler);

  // Ends listening and drops every open connection; replies in progress fail
  // with LoopbackIoError (in a later turn of the loop).
  void close();

 private:
  friend class LoopbackRequest;
  void acceptPending();
  void drop(LoopbackRequest* request);

  QTcpServer server_;
  const std::chrono::milliseconds headTimeout_;
  quint16 port_ = 0;
  std::function<void(LoopbackRequest&)> handler_;
};

}  // namespace quillet
