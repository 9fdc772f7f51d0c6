// The loopback listener on its own: what it hands the handler, the reply on
// the wire, clients that never finish, too many connections, and closing.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "app/auth/loopback_server.h"
#include "core/wait.h"
#include "tests/app/auth/fake_browser.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::getRequest;
using test::HttpPage;
using test::rawHttp;

// The connection is only started here; callers that need it established wait for the state
// themselves.
std::unique_ptr<QTcpSocket> connectTo(quint16 port) {
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(QHostAddress::LocalHost, port);
  return socket;
}

bool isClosed(const QTcpSocket& socket) {
  return socket.state() == QAbstractSocket::UnconnectedState;
}

// The handler sees the target still percent-encoded. A malformed head is handed over too, flagged
// rather than dropped.
TEST(LoopbackServer, HandsEachRequestOverAndRepliesWithTheHeadersThenCloses) {
  LoopbackServer server;
  QList<QByteArray> seen;
  server.setRequestHandler([&](LoopbackRequest& request) {
    seen << (request.isMalformed() ? QByteArray("malformed")
                                   : request.method() + ' ' + request.target());
    request.reply(request.isMalformed() ? 400 : 200, QStringLiteral("Grüße")).detach();
  });

  const HttpPage page = waitFor(rawHttp(server.port(), getRequest("/a?b=c%20d", server.port())));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "Grüße");
  EXPECT_EQ(page.headers.value("content-type"), "text/plain; charset=utf-8");
  // "Grüße" is 7 UTF-8 bytes: G, r and e take one each, and ü and ß take two each.
  EXPECT_EQ(page.headers.value("content-length"), "7");
  EXPECT_EQ(page.headers.value("connection"), "close");

  // A body after the head is not read, yet the reply arrives whole.
  const QByteArray post =
      "POST /x HTTP/1.1\r\nContent-Length: 200000\r\n\r\n" + QByteArray(200000, 'b');
  // The 200000-byte body is never read, yet the client still receives the whole reply.
  EXPECT_EQ(waitFor(rawHttp(server.port(), post)).body, "Grüße");
  const HttpPage head = waitFor(rawHttp(server.port(), getRequest("/", server.port(), "HEAD")));
  EXPECT_EQ(head.status, 200);
  // A HEAD reply carries the status but no body.
  EXPECT_TRUE(head.body.isEmpty());
  EXPECT_EQ(waitFor(rawHttp(server.port(), "nonsense\r\n\r\n")).status, 400);
  // The order matches the requests, since each exchange is awaited before the next starts.
  EXPECT_EQ(seen, QList<QByteArray>({"GET /a?b=c%20d", "POST /x", "HEAD /", "malformed"}));
}

TEST(LoopbackServer, AClientThatNeverFinishesIsClosedAndBlocksNobody) {
  // The short duration given to the constructor is what lets the half-sent request be closed
  // during the test.
  LoopbackServer server(300ms);
  server.setRequestHandler(
      [](LoopbackRequest& request) { request.reply(200, QStringLiteral("ok")).detach(); });
  auto slow = connectTo(server.port());
  slow->write("GET /oauth/callback?state=");
  EXPECT_EQ(waitFor(rawHttp(server.port(), getRequest("/", server.port()))).body, "ok");
  // The slow client is still open just after the other one is served; it is closed only later.
  EXPECT_FALSE(isClosed(*slow));
  EXPECT_TRUE(waitUntil([&] { return isClosed(*slow); }));
}

TEST(LoopbackServer, NewConnectionsTakeThePlaceOfTheOldestIdleOnes) {
  LoopbackServer server;
  server.setRequestHandler(
      [](LoopbackRequest& request) { request.reply(200, QStringLiteral("ok")).detach(); });
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  // Ten more idle connections than kMaxConnections, each waited on until connected, so their order
  // is fixed.
  for (int i = 0; i < LoopbackServer::kMaxConnections + 10; ++i) {
    idle.push_back(connectTo(server.port()));
    ASSERT_TRUE(waitUntil([&] { return idle.back()->state() == QAbstractSocket::ConnectedState; }));
  }
  // The newest request is served; the oldest idle connections made room.
  EXPECT_EQ(waitFor(rawHttp(server.port(), getRequest("/", server.port()))).body, "ok");
  // Waiting for index 10 first, then the test expects all eleven oldest, indices 0 to 10, to be
  // closed while the newest stays open.
  ASSERT_TRUE(waitUntil([&] { return isClosed(*idle[10]); }));
  for (int i = 0; i <= 10; ++i) EXPECT_TRUE(isClosed(*idle[i])) << i;
  EXPECT_FALSE(isClosed(*idle.back()));
}

TEST(LoopbackServer, CloseDropsEveryConnectionFailsRepliesInProgressAndFreesThePort) {
  auto server = std::make_unique<LoopbackServer>();
  const quint16 port = server->port();
  // The reply task is kept outside the handler so it can be awaited after close().
  std::optional<Task<void>> reply;
  server->setRequestHandler([&](LoopbackRequest& request) {
    // A reply too big to be taken at once while nobody reads it.
    reply = request.reply(200, QString(8 << 20, QLatin1Char('x')));
  });
  auto waiting = connectTo(port);
  auto asking = connectTo(port);
  asking->write(getRequest("/", port));
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  server->close();
  // close() makes the unfinished reply fail with LoopbackIoError instead of leaving it pending.
  EXPECT_THROW(waitFor(std::move(*reply)), LoopbackIoError);
  EXPECT_TRUE(waitUntil([&] { return isClosed(*waiting) && isClosed(*asking); }));
  QTcpServer probe;
  // Listening again on the same port shows that close() released it.
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, port));
}

}  // namespace
}  // namespace quillet
