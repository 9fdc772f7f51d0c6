#include "app/auth/loopback_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>

#include "core/awaitables.h"

namespace quillet {

namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    default:
      return "Status";
  }
}

}  // namespace

LoopbackRequest::LoopbackRequest(QTcpSocket* socket, std::chrono::milliseconds timeout,
                                 QObject* parent)
    : QObject(parent), socket_(socket), deadline_(new QTimer(this)), timeout_(timeout) {
  socket_->setParent(this);
  deadline_->setSingleShot(true);
  deadline_->start(timeout_);
  connect(deadline_, &QTimer::timeout, this, [this] {
    broken_ = true;
    socket_->abort();
  });
  connect(socket_, &QTcpSocket::readyRead, this, &LoopbackRequest::onReadable);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    // The peer may close once it has read the whole reply; anything else
    // means the reply did not get through.
    if (error != QAbstractSocket::RemoteHostClosedError || socket_->bytesToWrite() > 0)
      broken_ = true;
  });
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    deadline_->stop();
    if (replied_) finishReply();
    deleteLater();
  });
}

LoopbackRequest::~LoopbackRequest() {
  if (replied_) {
    broken_ = true;
    finishReply();
  }
}

void LoopbackRequest::onReadable() {
  const QByteArray bytes = socket_->readAll();
  if (handed_) return;  // a body or a second request: not read
  const HttpRequestParser::State state = parser_.feed(bytes);
  if (state == HttpRequestParser::State::NeedMore) return;
  handed_ = true;
  deadline_->stop();
  if (state == HttpRequestParser::State::Complete) {
    method_ = parser_.method();
    target_ = parser_.target();
  } else {
    malformed_ = true;
  }
  auto* server = qobject_cast<LoopbackServer*>(parent());
  if (server && server->handler_)
    server->handler_(*this);
  else
    socket_->abort();
}

Task<void> LoopbackRequest::reply(int status, const QString& text) {
  if (replied_) throw StateError(QStringLiteral("The request has been answered already"));
  replied_ = std::make_unique<Completer<void>>();
  Task<void> done = replied_->task();
  if (socket_->state() != QAbstractSocket::ConnectedState) {
    broken_ = true;
    finishReply();
    return done;
  }
  const QByteArray body = text.toUtf8();
  const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                          "\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n"
                          "cache-control: no-store\r\n"
                          "Referrer-Policy: no-referrer\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) +
                          "\r\n"
                          "Connection: close\r\n\r\n";
  connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
    if (!replied_ || socket_->bytesToWrite() > 0) return;
    // The whole reply is with the system: end our side, and read on until
    // the peer closes. Closing with its input unread (a body, the rest of an
    // oversized head) would reset the connection and could lose the reply.
    ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
    answered_ = true;
    finishReply();
  });
  socket_->write(method_ == "HEAD" ? head : head + body);
  deadline_->start(timeout_);
  return done;
}

void LoopbackRequest::finishReply() {
  std::unique_ptr<Completer<void>> replied = std::move(replied_);
  if (!replied) return;
  // Later, in a turn of its own: whoever waits for the reply may close the
  // server, which must not happen inside this socket's signals.
  std::exception_ptr error;
  if (broken_)
    error = std::make_exception_ptr(
        LoopbackIoError(QStringLiteral("The connection closed before the reply was delivered")));
  postToEventLoop([completer = *replied, error]() mutable {
    if (error)
      completer.completeError(error);
    else
      completer.complete();
  });
}

LoopbackServer::LoopbackServer(std::chrono::milliseconds headTimeout) : headTimeout_(headTimeout) {
  if (!server_.listen(QHostAddress::LocalHost, 0))
    throw LoopbackIoError(
        QStringLiteral("Cannot listen on 127.0.0.1: %1").arg(server_.errorString()));
  port_ = server_.serverPort();
  connect(&server_, &QTcpServer::newConnection, this, &LoopbackServer::acceptPending);
}

LoopbackServer::~LoopbackServer() {
  close();
}

void LoopbackServer::setRequestHandler(std::function<void(LoopbackRequest&)> handler) {
  handler_ = std::move(handler);
}

void LoopbackServer::acceptPending() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // Children in the order they came; one that has gone away leaves its
    // place at once.
    QList<LoopbackRequest*> open;
    for (LoopbackRequest* request : findChildren<LoopbackRequest*>(Qt::FindDirectChildrenOnly))
      if (request->socket_->state() == QAbstractSocket::ConnectedState) open << request;
    if (open.size() >= kMaxConnections) {
      // Neither an idle connection nor one that lingers after its reply
      // serves anybody: the oldest of them makes room. Only replies being
      // written are kept, and those are done within a turn or two.
      auto replaceable = std::find_if(open.begin(), open.end(), [](LoopbackRequest* request) {
        return !request->handed_ || request->answered_;
      });
      if (replaceable == open.end()) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      drop(*replaceable);
    }
    new LoopbackRequest(socket, headTimeout_, this);
  }
}

void LoopbackServer::drop(LoopbackRequest* request) {
  request->broken_ = true;
  // Dropped at once; the object goes in a later turn, since this may run
  // inside one of its signals.
  request->socket_->abort();
  request->setParent(nullptr);
  request->deleteLater();
}

void LoopbackServer::close() {
  handler_ = {};
  server_.close();
  for (LoopbackRequest* request : findChildren<LoopbackRequest*>(Qt::FindDirectChildrenOnly))
    drop(request);
}

}  // namespace quillet
