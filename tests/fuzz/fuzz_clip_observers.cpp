// Fuzz target: the clip observers fed whatever a hostile database server
// streams. The input is the body of the database's event stream for the
// user's clips ("event: put\ndata: {...}\n\n", ...): paths with "..", "//"
// or huge keys, values of the wrong kind, put, patch, cancel and
// auth_revoked in any order. It goes through the real way in (the cloud
// kit's stream, its node copy, the observers' handlers) into a real local
// store, over a small server of this target's own on the loopback address
// that also answers the sign-in, the token refresh and the observers' own
// reads. Every input must end without a crash or a sanitizer report, leave
// the store readable, and store no content twice.
//
// An input costs a handful of round trips between threads (the kit's
// network thread, the store's), each as slow as the machine is busy. So the
// waits sleep instead of polling, which would take a core from those threads,
// and the store, opened once, is checked and emptied for the next input in
// as few trips as the checks allow.
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/repository/clip_reop.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/util/preferences.h"
#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/database.h"
#include "core/wait.h"

namespace {

namespace cloud = quillet::cloud;

using namespace std::chrono_literals;
using quillet::waitFor;
using quillet::waitUntil;

constexpr char kUid[] = "fuzz-user";
// Appended to every stream: once the observers have seen this child, they
// have been handed everything before it.
constexpr char kEndKey[] = "zzzz-end-of-input";

// The cloud's REST interfaces as far as the observers use them, on
// 127.0.0.1 over plain HTTP.
class LoopbackCloud : public QObject {
 public:
  LoopbackCloud() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
          buffers_.remove(socket);
          socket->deleteLater();
        });
      }
    });
  }

  QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  // The next stream opened gets these bytes (and every later one only the
  // end marker).
  void setStream(QByteArray body) { stream_ = std::move(body); }

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& pending = buffers_[socket];
    pending += socket->readAll();
    for (;;) {
      const qsizetype headerEnd = pending.indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      const QByteArray head = pending.left(headerEnd);
      qsizetype length = 0;
      for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith("content-length:"))
          length = line.mid(15).trimmed().toLongLong();
      if (pending.size() < headerEnd + 4 + length) return;
      const QByteArray request = pending.mid(headerEnd + 4, length);
      pending.remove(0, headerEnd + 4 + length);
      const QByteArray target = head.left(head.indexOf('\n')).split(' ').value(1);
      if (head.contains("text/event-stream")) {
        // The stream ends with the connection: the kit reconnects.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
            "Connection: close\r\n\r\n");
        socket->write(std::exchange(stream_, QByteArray()));
        socket->write(QByteArray("\n\nevent: put\ndata: {\"path\":\"/") + kEndKey +
                      "\",\"data\":1}\n\n");
        socket->disconnectFromHost();
        buffers_.remove(socket);
        return;
      }
      QByteArray body = "null";
      if (target.contains("accounts:signInWithIdp"))
        body = R"({"idToken":"id","refreshToken":"refresh","expiresIn":"3600"})";
      else if (target.contains("accounts:lookup"))
        body = QByteArray(R"({"users":[{"localId":")") + kUid + R"("}]})";
      else if (target.startsWith("/token"))
        body = R"({"id_token":"id2","refresh_token":"refresh","expires_in":"3600"})";
      // Reads of single nodes find nothing; writes are taken as they come.
      if (head.startsWith("PUT") || head.startsWith("PATCH")) body = request;
      socket->write(
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nETag: \"fuzz\"\r\n"
          "Content-Length: " +
          QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
  }

  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QByteArray stream_;
};

struct Setup {
  QTemporaryDir home;
  std::unique_ptr<LoopbackCloud> cloud;
  cloud::App* app = nullptr;
  std::shared_ptr<quillet::Database> database;
  std::unique_ptr<quillet::Preferences> preferences;
  std::shared_ptr<quillet::CloudSyncSwitch> cloudSync;
  std::shared_ptr<quillet::SyncHelper> sync;
};

Setup& setup() {
  static Setup* instance = [] {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "fuzz_clip_observers";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
    auto* s = new Setup;
    qputenv("HOME", s->home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (s->home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (s->home.path() + QStringLiteral("/config")).toUtf8());
    // No keyring: the session lives in memory only.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillet-fuzz-bus");
    s->cloud = std::make_unique<LoopbackCloud>();
    cloud::AppOptions options;
    options.apiKey = QStringLiteral("key");
    options.projectId = QStringLiteral("fuzz");
    options.databaseURL = s->cloud->url();
    options.identityToolkitUrl = s->cloud->url() + QStringLiteral("/v1");
    options.secureTokenUrl = s->cloud->url();
    options.storageBucket = QStringLiteral("fuzz.appspot.com");
    options.storageUrl = s->cloud->url() + QStringLiteral("/v0");
    cloud::App* app = s->app = waitFor(cloud::App::initializeApp(options));
    waitFor(app->auth().signInWithCredential({QStringLiteral("google-id-token"), {}}));
    QDir().mkpath(s->home.path() + QStringLiteral("/db"));
    s->database = waitFor(quillet::Database::open(s->home.path() + QStringLiteral("/db"),
                                                  QStringLiteral("default"), quillet::appSchema()));
    s->preferences =
        std::make_unique<quillet::Preferences>(s->home.path() + QStringLiteral("/preferences.ini"));
    s->cloudSync = std::make_shared<quillet::CloudSyncSwitch>(app, *s->preferences);
    s->sync = quillet::SyncHelper::create(*app, s->cloudSync, s->database);
    waitFor(s->cloudSync->restore());
    if (!waitFor(s->cloudSync->setEnabled(true))) std::abort();
    return s;
  }();
  return *instance;
}

// The number of contents stored more than once.
qint64 repeatedContents(quillet::SqlConnection& connection) {
  auto count = connection.prepare(
      "SELECT COUNT(*) FROM (SELECT content FROM Clip GROUP BY content HAVING COUNT(*) > 1)");
  count.step();
  return count.optionalInt(0).value_or(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup& s = setup();
  s.cloud->setStream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

  // Seen through the same stream as the observers'.
  bool ended = false;
  const cloud::DatabaseReference latest =
      s.app->database().ref(QStringLiteral("users/") + kUid + QStringLiteral("/latest"));
  quillet::Subscription end = latest.onChildAdded().listen(
      [&ended](const cloud::DataSnapshot& child) {
        if (child.key() == QLatin1String(kEndKey)) ended = true;
      },
      [&ended](std::exception_ptr) { ended = true; });  // cancelled or unreadable
  s.sync->observeRemoteDataChanged(quillet::ClipReop(s.database));
  // A stream the input broke is opened again after a pause: the end marker
  // then comes on the new one.
  if (!waitUntil([&] { return ended; }, 15s)) std::abort();
  s.sync->stopObserving();
  end.cancel();

  // The handlers still under way end at their next step (they belong to a
  // stopped observer); a read and then a write behind them let their writes
  // finish. The content is a clip's identity: no write may store it twice.
  // The write also empties the store for the next input.
  if (waitFor(s.database->read(repeatedContents)) != 0) std::abort();
  qint64 repeated = -1;
  waitFor(s.database->writeTxn([&repeated](quillet::WriteTransaction& transaction) {
    return transaction.run([&repeated](quillet::SqlConnection& connection) {
      repeated = repeatedContents(connection);
      connection.exec("DELETE FROM Clip");
    });
  }));
  if (repeated != 0) std::abort();
  return 0;
}
