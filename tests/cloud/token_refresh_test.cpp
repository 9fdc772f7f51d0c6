// A 401 with a token the kit thought good: one refresh, one more try. The
// server is a scripted stand-in, since a real one (and the emulator) only
// refuses tokens that the kit itself already knows to be old.
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/database.h"
#include "core/wait.h"
#include "tests/cloud/test_util.h"
#include "tests/support/temp_env.h"

namespace quillet::cloud {
namespace {

// Answers each HTTP request (one per connection) with what the script says.
class ScriptedServer {
 public:
  // The status and body the script chooses; every reply is sent as JSON with Connection: close.
  struct Answer {
    int status;
    QByteArray body;
  };
  using Script = std::function<Answer(const QByteArray& target)>;

  explicit ScriptedServer(Script script) : script_(std::move(script)) {
    server_.listen(QHostAddress::LocalHost);
    // Each connection gets its own request buffer, shared with its readyRead handler, because a
    // request may arrive over several reads.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      QTcpSocket* socket = server_.nextPendingConnection();
      auto request = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, request] {
        *request += socket->readAll();
        // Nothing is answered until the blank line that ends the headers has arrived.
        const qsizetype end = request->indexOf("\r\n\r\n");
        if (end < 0) return;
        const qsizetype lengthAt = request->toLower().indexOf("content-length:");
        // 15 is the length of "content-length:". The search runs on a lowercased copy, so the
        // header matches in any case; without the header the body length is 0.
        const qsizetype length =
            lengthAt < 0
                ? 0
                : request->mid(lengthAt + 15, request->indexOf("\r\n", lengthAt) - lengthAt - 15)
                      .trimmed()
                      .toLongLong();
        // Waits for the whole body as well. For example, headers ending at offset 100 with
        // Content-Length 20 need 124 bytes.
        if (request->size() < end + 4 + length) return;
        // The target is the second word of the request line. It is recorded before the script
        // answers, so the test can check the order of requests afterwards.
        const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
        targets << line.value(1);
        const Answer answer = script_(line.value(1));
        socket->write(
            "HTTP/1.1 " + QByteArray::number(answer.status) +
            " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
        // Closing after each answer keeps to one request per connection, and clearing the buffer
        // leaves nothing behind.
        socket->disconnectFromHost();
        request->clear();
      });
    });
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

  QList<QByteArray> targets;

 private:
  QTcpServer server_;
  Script script_;
};

TEST(TokenRefreshTest, AnUnexpected401RefreshesTheTokenOnceAndTriesAgain) {
  quillet::test::TempHome home;
  quillet::test::ScopedEnv noKeyring("DBUS_SESSION_BUS_ADDRESS",
                                     QByteArray("unix:path=/nonexistent/bus"));
  int refreshes = 0;
  // Sign-in hands out the token "old" and each refresh hands out "new", counting it. a.json
  // succeeds only with auth=new, and b.json refuses every token.
  ScriptedServer server([&](const QByteArray& target) -> ScriptedServer::Answer {
    if (target.startsWith("/v1/accounts:signInWithIdp"))
      return {200, R"({"localId":"u1","idToken":"old","refreshToken":"r1","expiresIn":"3600"})"};
    if (target.startsWith("/v1/accounts:lookup")) return {200, R"({"users":[{"localId":"u1"}]})"};
    if (target.startsWith("/v1/token")) {
      ++refreshes;
      return {200, R"({"id_token":"new","refresh_token":"r1","expires_in":"3600"})"};
    }
    const bool fresh = target.contains("auth=new");
    if (target.startsWith("/users/u1/a.json"))
      return fresh ? ScriptedServer::Answer{200, "5"}
                   : ScriptedServer::Answer{401, R"({"error":"Auth token is expired"})"};
    if (target.startsWith("/users/u1/b.json")) return {401, R"({"error":"Permission denied"})"};
    return {404, "{}"};
  });
  AppOptions options;
  options.apiKey = QStringLiteral("key");
  options.projectId = QStringLiteral("project");
  // Database, identity and token endpoints all point at the one scripted server.
  options.databaseURL = server.url();
  options.identityToolkitUrl = server.url() + QStringLiteral("/v1");
  options.secureTokenUrl = server.url() + QStringLiteral("/v1");
  App* app = quillet::waitFor(App::initializeApp(options));
  quillet::waitFor(app->auth().signInWithCredential({QStringLiteral("google"), {}}));

  // The get on a is sent with "old" and gets a 401. The kit refreshes once and retries with "new",
  // which yields 5.
  EXPECT_EQ(quillet::waitFor(app->database().ref(QStringLiteral("users/u1/a")).get()).value(),
            QCborValue(5));
  EXPECT_EQ(refreshes, 1);
  // A refusal that a fresh token does not cure is the caller's: no loop.
  EXPECT_EQ(test::failureCode(app->database().ref(QStringLiteral("users/u1/b")).get()),
            "permission-denied");
  // b is refused with "new" too. The kit refreshes once more, retries once and then hands
  // permission-denied to the caller, so the count is 2, not higher.
  EXPECT_EQ(refreshes, 2);
  QStringList databaseTargets;
  for (const QByteArray& target : server.targets)
    if (target.startsWith("/users/")) databaseTargets << QString::fromLatin1(target);
  // Each database path appears exactly twice: one try and one retry after a refresh.
  EXPECT_EQ(databaseTargets,
            (QStringList{"/users/u1/a.json?auth=old", "/users/u1/a.json?auth=new",
                         "/users/u1/b.json?auth=new", "/users/u1/b.json?auth=new"}));
  App::deleteDefaultAppForTesting();
}

}  // namespace
}  // namespace quillet::cloud
