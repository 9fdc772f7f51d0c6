// The local cloud emulator (tools/cloud-emulator) for tests: starts the
// program on a free port of 127.0.0.1 with a fresh data folder, tells where
// its services are, and drives its control interface.
//
//   quillet::test::CloudEmulator emulator;           // started; stopped at the end
//   cloud::AppOptions options = emulator.appOptions();
//   QString code = emulator.mintAuthorizationCode(account, redirectUri, challenge);
//   emulator.revokeTokens(uid);
//
// The emulator speaks TLS with a certificate of its own test authority
// (caFile(), also set in appOptions()). It knows two OAuth clients: a desktop
// client (kClientId, kClientSecret) and a web client (kWebClientId,
// kWebClientSecret) that may not use loopback redirects. Every call blocks
// until the emulator has answered and throws std::runtime_error when the
// emulator cannot be started or refuses a control call. It needs nothing of
// the cloud kit but the AppOptions struct. Not thread-safe: use it from the
// test's thread. CMake target: quillet_cloud_emulator_support (also in
// optimised builds, for the benchmarks).
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "cloud/app.h"

namespace httplib {
class Client;
}

namespace quillet::test {

// A Google account that "consents" in the emulated browser sign-in.
struct GoogleTestAccount {
  GoogleTestAccount(QString sub, QString email = {}, QString name = {})
      : sub(std::move(sub)), email(std::move(email)), name(std::move(name)) {}

  QString sub;  // Google's stable user id
  QString email;
  QString name;
  QString picture;
  bool emailVerified = true;
};

class CloudEmulator {
 public:
  struct Options {
    bool plainHttp = false;     // http:// instead of https://
    int keepAliveSeconds = 30;  // interval of keep-alive frames in event streams
    QString projectId = QStringLiteral("quillet-test");
    QString apiKey = QStringLiteral("test-api-key");
  };

  // What a reply of the emulator may be made to look like (injectFault).
  enum class Fault {
    ServerError,       // 500 with an error body of the service's shape
    MalformedJson,     // 200 whose JSON (or event frame) is cut short
    WrongContentType,  // 200 with an HTML page
    Cut,               // the connection drops mid-reply (a stream: after its first frame)
  };

  // An account and its session, as the authentication service gave it.
  struct Account {
    QString uid;
    QString idToken;
    QString refreshToken;
  };

  // A raw reply (request()).
  struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray etag;          // the ETag header, if any
    QJsonValue json() const;  // the body as JSON (undefined when it is none)
  };
  using Headers = QList<QPair<QByteArray, QByteArray>>;

  static const QString kClientId;
  static const QString kClientSecret;
  static const QString kWebClientId;
  static const QString kWebClientSecret;

  CloudEmulator();  // starts it
  explicit CloudEmulator(Options options);
  ~CloudEmulator();
  CloudEmulator(const CloudEmulator&) = delete;
  CloudEmulator& operator=(const CloudEmulator&) = delete;

  // Stops the emulator (it writes its data and ends all connections).
  void stop();
  // Starts it again on the same port with the same data (after stop(), or
  // stopping it first): accounts, tokens, data and objects are kept.
  void restart();
  bool isRunning() const;

  QString baseUrl() const;  // "https://127.0.0.1:<port>"
  quint16 port() const { return port_; }
  QString caFile() const;  // empty with plainHttp
  QString dataDir() const { return dataDir_.path(); }
  QString projectId() const { return options_.projectId; }
  QString apiKey() const { return options_.apiKey; }
  QString storageBucket() const;  // "<projectId>.appspot.com"

  // Options with every endpoint (database, storage, identity toolkit, secure
  // token) and the trusted CA file pointing at the emulator.
  cloud::AppOptions appOptions() const;
  // Google's OAuth token endpoint ("<baseUrl>/token").
  QString tokenEndpoint() const;
  // Google's authorization endpoint ("<baseUrl>/o/oauth2/v2/auth").
  QString authorizationEndpoint() const;

  // An authorization code, as the browser's redirect would bring it after
  // `account` consented to `clientId` (default kClientId). `codeChallenge` is
  // the S256 challenge of the request (empty: no PKCE).
  QString mintAuthorizationCode(const GoogleTestAccount& account, const QString& redirectUri,
                                const QString& codeChallenge, const QString& clientId = {});
  // From now on the authorization endpoint sends the browser back at once, as
  // if `account` had consented on its chooser page.
  void chooseGoogleAccount(const GoogleTestAccount& account);
  // ... as if the user had pressed "Cancel" there.
  void declineGoogleConsent();
  // A Google ID token of `account` for `clientId` (default kClientId), as the
  // token endpoint would give it.
  QString mintGoogleIdToken(const GoogleTestAccount& account, const QString& clientId = {});
  // Signs `account` in with Google (accounts:signInWithIdp).
  Account signInWithGoogle(const GoogleTestAccount& account);
  // An account without any sign-in provider (as one made on another platform).
  Account createAccount(const QString& email = {}, const QString& displayName = {});

  // Lifetime of ID tokens issued from now on (default 3600 s).
  void setTokenLifetime(int seconds);
  // Ends the user's tokens and sessions; the user's event streams get
  // "auth_revoked".
  void revokeTokens(const QString& uid);
  // Cuts every open event stream.
  void dropStreams();
  // Requests whose path starts with `pathPrefix` (and whose method is
  // `method`, when given) wait unanswered until releaseStalls().
  void stall(const QString& pathPrefix, const QString& method = {});
  void releaseStalls();
  // How many requests wait in a stall now (so a test can wait until the
  // request it means is held).
  int stalledRequests();
  // The next `count` matching replies get the fault instead.
  void injectFault(const QString& pathPrefix, Fault fault, int count = 1,
                   const QString& method = {});
  // The next `count` matching requests get exactly this reply.
  void scriptReply(const QString& pathPrefix, int status, const QByteArray& body,
                   const QString& contentType = QStringLiteral("application/json"), int count = 1,
                   const QString& method = {});
  // The database rules stop allowing access at, above and below the path;
  // event streams there get "cancel".
  void denyAccess(const QString& databasePath);
  // Forgets all data, accounts, stalls, faults, scripted replies, denials and
  // the chosen consent; drops streams.
  void reset();

  // The database value at the path ("users/u1/latest"), bypassing the rules.
  QJsonValue readData(const QString& path);
  // Writes it, bypassing the rules (listeners see it like any write).
  void writeData(const QString& path, const QJsonValue& value);

  // Any request to the emulator: `target` is the path and query
  // ("/users/u1.json?auth=..."). Does not throw for error statuses.
  Reply request(const QByteArray& method, const QString& target, const QByteArray& body = {},
                const Headers& headers = {});

 private:
  void start(quint16 port);
  QJsonValue control(const char* name, const QJsonValue& body);

  Options options_;
  QTemporaryDir dataDir_;
  std::unique_ptr<QProcess> process_;
  std::unique_ptr<httplib::Client> client_;
  QElapsedTimer lastCall_;  // since the last request on the kept connection
  quint16 port_ = 0;
  QString caFile_;
};

}  // namespace quillet::test
