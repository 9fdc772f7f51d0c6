/*
 * Starts a cloud emulator as a child process for tests and drives it over HTTP or HTTPS through
 * one blocking keep-alive client. The constructor starts the process on port 0, reads the URL and
 * CA file that it prints, and builds the client. restart stops it and starts it again on the port
 * it reported, with the same data folder. Every call goes through request. control wraps request
 * for the /__emulator/ endpoints and throws on any status but 200. The account, fault, stall and
 * data helpers build their JSON bodies on top of these two, and every failure leaves through fail
 * as an exception.
 */
#include "tests/support/cloud_emulator.h"

#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <stdexcept>

namespace quillet::test {

namespace {

// The start of an emulator under the sanitizers of a test build takes a
// moment; this only bounds a start that hangs.
constexpr int kStartWaitMs = 60000;
// Well below the emulator's keep-alive time-out of 30 s.
constexpr qint64 kIdleRestartMs = 20000;

std::string text(const QString& s) {
  return s.toStdString();
}

// Each error in this file ends here as a std::runtime_error carrying the prefix; [[noreturn]] lets
// callers use it on paths that would otherwise need a return value.
[[noreturn]] void fail(const QString& message) {
  throw std::runtime_error("cloud emulator: " + message.toStdString());
}

// A non-empty QUILLET_CLOUD_EMULATOR overrides the program path fixed at build time; an empty one
// counts as unset.
QString program() {
  QString fromEnvironment = qEnvironmentVariable("QUILLET_CLOUD_EMULATOR");
  return fromEnvironment.isEmpty() ? QStringLiteral(QUILLET_CLOUD_EMULATOR_PROGRAM)
                                   : fromEnvironment;
}

// sub and emailVerified are always sent; email, name and picture are left out when empty, so the
// emulator sees them absent rather than as empty strings.
QJsonObject accountJson(const GoogleTestAccount& account) {
  QJsonObject json{{"sub", account.sub}, {"emailVerified", account.emailVerified}};
  if (!account.email.isEmpty()) json["email"] = account.email;
  if (!account.name.isEmpty()) json["name"] = account.name;
  if (!account.picture.isEmpty()) json["picture"] = account.picture;
  return json;
}

// Slashes stay and the rest is percent-encoded, e.g. "notes/a b" becomes
// "/__emulator/data/notes/a%20b".
QString dataTarget(const QString& path) {
  return "/__emulator/data/" + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

}  // namespace

// These pairs go to the emulator at each start as "--oauth-client id:secret", the web pair with a
// ":web" suffix; the minting calls fall back to kClientId when given an empty client id.
const QString CloudEmulator::kClientId =
    QStringLiteral("100000000001-emulatordesktopclient0000000000.apps.googleusercontent.com");
const QString CloudEmulator::kClientSecret = QStringLiteral("GOCSPX-emulator-desktop-secret-00");
const QString CloudEmulator::kWebClientId =
    QStringLiteral("100000000001-emulatorwebclient00000000000000.apps.googleusercontent.com");
const QString CloudEmulator::kWebClientSecret = QStringLiteral("GOCSPX-emulator-web-secret-000000");

// Undefined stands for an empty, blank or unparseable body, so callers that index it get empty
// strings and zeros. Example: body "5" is parsed as "[5]" and yields 5, while "  " parses as an
// empty array and is caught by the trimmed check.
QJsonValue CloudEmulator::Reply::json() const {
  QJsonParseError error;
  // Wrapped, so that a bare value ("null", 5) parses too.
  QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
  if (error.error != QJsonParseError::NoError || body.trimmed().isEmpty())
    return QJsonValue::Undefined;
  return document.array().at(0);
}

CloudEmulator::CloudEmulator() : CloudEmulator(Options()) {}

// An invalid data folder throws before any process starts; ignoring SIGPIPE holds for the whole
// test process, not just this object; port 0 lets the emulator pick a free port.
CloudEmulator::CloudEmulator(Options options) : options_(std::move(options)) {
  if (!dataDir_.isValid()) fail("no temporary folder for the data");
  // The blocking client writes to connections the emulator may have closed
  // (a restart, a dropped stream); that must be an error, not a signal.
  signal(SIGPIPE, SIG_IGN);
  start(0);
}

CloudEmulator::~CloudEmulator() {
  stop();
}

// restart passes the earlier port here, so baseUrl and the options handed out before stay valid.
void CloudEmulator::start(quint16 port) {
  QStringList arguments{"--port",
                        QString::number(port),
                        "--data-dir",
                        dataDir_.path(),
                        "--project-id",
                        options_.projectId,
                        "--api-key",
                        options_.apiKey,
                        "--oauth-client",
                        kClientId + ":" + kClientSecret,
                        "--oauth-client",
                        kWebClientId + ":" + kWebClientSecret + ":web",
                        "--keep-alive-seconds",
                        QString::number(options_.keepAliveSeconds)};
  if (options_.plainHttp) arguments << "--http";

  process_ = std::make_unique<QProcess>();
  process_->setProgram(program());
  process_->setArguments(arguments);
  // The emulator's complaints belong in the test's log.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // A test that crashes must not leave the emulator running.
  process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process_->start();
  if (!process_->waitForStarted(kStartWaitMs))
    fail("cannot start " + program() + ": " + process_->errorString());

  // "listening on <url>", then "ca file: <path>" unless plain HTTP.
  QString url;
  // Cleared so that, on a restart, the old path does not count as already read and end the loop
  // early.
  caFile_.clear();
  // Under plain HTTP only the URL line is awaited; otherwise the loop also needs the CA line, in
  // either order.
  while (url.isEmpty() || (!options_.plainHttp && caFile_.isEmpty())) {
    // Waits only when no whole line is buffered; a timeout or an emulator that exits without
    // saying where it listens throws.
    if (!process_->canReadLine() && !process_->waitForReadyRead(kStartWaitMs))
      fail("the emulator did not say where it listens (exit code " +
           QString::number(process_->exitCode()) + ")");
    while (process_->canReadLine()) {
      QString line = QString::fromUtf8(process_->readLine()).trimmed();
      // 13 and 9 are the lengths of the prefixes, so only the URL or path remains.
      if (line.startsWith("listening on ")) url = line.mid(13);
      if (line.startsWith("ca file: ")) caFile_ = line.mid(9);
    }
  }
  // The port comes from the reported URL, which is what turns a start with port 0 into a known
  // port.
  port_ = static_cast<quint16>(QUrl(url).port());
  client_ = std::make_unique<httplib::Client>(text(url));
  if (!options_.plainHttp) {
    client_->set_ca_cert_path(text(caFile_).c_str());
    client_->enable_server_certificate_verification(true);
  }
  client_->set_read_timeout(120, 0);
  // One connection for all calls; without Nagle, so that a request whose
  // body goes out in a second write does not wait for a delayed ACK.
  client_->set_keep_alive(true);
  client_->set_tcp_nodelay(true);
}

// The client goes first so that its connection is closed before the process ends; terminate gets
// up to kStartWaitMs, then kill. A second call finds process_ empty and only resets the client
// again.
void CloudEmulator::stop() {
  client_.reset();
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(kStartWaitMs)) {
      process_->kill();
      process_->waitForFinished();
    }
  }
  process_.reset();
}

// The data survives a restart because the same data folder is passed to the new process.
void CloudEmulator::restart() {
  stop();
  start(port_);
}

bool CloudEmulator::isRunning() const {
  return process_ && process_->state() == QProcess::Running;
}

// Always the loopback address with port_, whatever host the emulator printed; the scheme follows
// plainHttp.
QString CloudEmulator::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(options_.plainHttp ? "http" : "https").arg(port_);
}

QString CloudEmulator::caFile() const {
  return caFile_;
}

QString CloudEmulator::storageBucket() const {
  return options_.projectId + ".appspot.com";
}

// Every service URL points at the one emulator and differs only by path prefix; under plain HTTP
// caFile_ stays empty, so no extra CA file is given.
cloud::AppOptions CloudEmulator::appOptions() const {
  cloud::AppOptions options;
  options.apiKey = options_.apiKey;
  options.appId = "1:100000000001:web:emulator";
  options.messagingSenderId = "100000000001";
  options.projectId = options_.projectId;
  options.authDomain = options_.projectId + ".firebaseapp.com";
  options.databaseURL = baseUrl();
  options.storageBucket = storageBucket();
  options.identityToolkitUrl = baseUrl() + "/identitytoolkit.googleapis.com/v1";
  options.secureTokenUrl = baseUrl() + "/securetoken.googleapis.com/v1";
  options.storageUrl = baseUrl() + "/v0";
  options.extraCaCertificatesFile = caFile_;
  return options;
}

QString CloudEmulator::tokenEndpoint() const {
  return baseUrl() + "/token";
}

QString CloudEmulator::authorizationEndpoint() const {
  return baseUrl() + "/o/oauth2/v2/auth";
}

// A Content-Type among headers is held back and set only when a body is sent, defaulting to JSON;
// a body goes out when it is non-empty or the method is PUT, POST or PATCH, so an empty POST still
// carries Content-Type. A missing reply throws, but an HTTP error status is returned for the
// caller to judge.
CloudEmulator::Reply CloudEmulator::request(const QByteArray& method, const QString& target,
                                            const QByteArray& body, const Headers& headers) {
  if (!client_) fail("not running");
  httplib::Request req;
  req.method = method.toStdString();
  req.path = target.toStdString();
  std::string contentType = "application/json";
  for (const auto& [name, value] : headers) {
    if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
      contentType = value.toStdString();
    else
      req.headers.emplace(name.toStdString(), value.toStdString());
  }
  if (!body.isEmpty() || method == "PUT" || method == "POST" || method == "PATCH") {
    req.body = body.toStdString();
    req.headers.emplace("Content-Type", contentType);
  }
  // The emulator closes a connection that was idle for 30 s; after a long
  // pause the call starts on a new one rather than find the kept one closed.
  if (lastCall_.isValid() && lastCall_.hasExpired(kIdleRestartMs)) client_->stop();
  httplib::Result result = client_->send(req);
  // Restarted even when send failed, since the next call's idle check measures from here.
  lastCall_.start();
  if (!result)
    fail("no reply to " + method + " " + target + ": " +
         QString::fromStdString(httplib::to_string(result.error())));
  Reply reply;
  reply.status = result->status;
  reply.body = QByteArray::fromStdString(result->body);
  reply.contentType = QByteArray::fromStdString(result->get_header_value("Content-Type"));
  reply.etag = QByteArray::fromStdString(result->get_header_value("ETag"));
  return reply;
}

// A body that is not an object is sent as {}; the reply's JSON is returned only for status 200.
QJsonValue CloudEmulator::control(const char* name, const QJsonValue& body) {
  QByteArray json = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
  Reply reply = request("POST", QStringLiteral("/__emulator/") + name, json);
  if (reply.status != 200)
    fail(QStringLiteral("%1 refused (%2): %3")
             .arg(name)
             .arg(reply.status)
             .arg(QString::fromUtf8(reply.body)));
  return reply.json();
}

// The challenge and its S256 method are sent only together and only when a challenge is given; the
// result is an empty string if the reply lacks "code".
QString CloudEmulator::mintAuthorizationCode(const GoogleTestAccount& account,
                                             const QString& redirectUri,
                                             const QString& codeChallenge,
                                             const QString& clientId) {
  QJsonObject body{{"clientId", clientId.isEmpty() ? kClientId : clientId},
                   {"redirectUri", redirectUri},
                   {"account", accountJson(account)}};
  if (!codeChallenge.isEmpty()) {
    body["codeChallenge"] = codeChallenge;
    body["codeChallengeMethod"] = "S256";
  }
  return control("oauth-code", body)["code"].toString();
}

void CloudEmulator::chooseGoogleAccount(const GoogleTestAccount& account) {
  control("oauth-consent", QJsonObject{{"account", accountJson(account)}});
}

void CloudEmulator::declineGoogleConsent() {
  control("oauth-consent", QJsonObject{{"decline", true}});
}

QString CloudEmulator::mintGoogleIdToken(const GoogleTestAccount& account,
                                         const QString& clientId) {
  QJsonObject body{{"clientId", clientId.isEmpty() ? kClientId : clientId},
                   {"account", accountJson(account)}};
  return control("google-id-token", body)["idToken"].toString();
}

// Mints an ID token, then trades it at the signInWithIdp path with the percent-encoded API key; a
// non-200 status or a reply without idToken throws.
CloudEmulator::Account CloudEmulator::signInWithGoogle(const GoogleTestAccount& account) {
  QString postBody = "id_token=" + mintGoogleIdToken(account) + "&providerId=google.com";
  QJsonObject body{
      {"requestUri", "http://localhost"}, {"postBody", postBody}, {"returnSecureToken", true}};
  QString target = "/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp?key=" +
                   QString::fromLatin1(QUrl::toPercentEncoding(options_.apiKey));
  Reply reply = request("POST", target, QJsonDocument(body).toJson(QJsonDocument::Compact));
  QJsonValue json = reply.json();
  if (reply.status != 200 || json["idToken"].toString().isEmpty())
    fail("Google sign-in refused: " + QString::fromUtf8(reply.body));
  return {json["localId"].toString(), json["idToken"].toString(), json["refreshToken"].toString()};
}

CloudEmulator::Account CloudEmulator::createAccount(const QString& email,
                                                    const QString& displayName) {
  QJsonValue json =
      control("accounts", QJsonObject{{"email", email}, {"displayName", displayName}});
  return {json["localId"].toString(), json["idToken"].toString(), json["refreshToken"].toString()};
}

void CloudEmulator::setTokenLifetime(int seconds) {
  control("token-lifetime", QJsonObject{{"seconds", seconds}});
}

void CloudEmulator::revokeTokens(const QString& uid) {
  control("revoke", QJsonObject{{"uid", uid}});
}

void CloudEmulator::dropStreams() {
  control("drop-streams", QJsonObject());
}

void CloudEmulator::stall(const QString& pathPrefix, const QString& method) {
  control("stall", QJsonObject{{"path", pathPrefix}, {"method", method}});
}

void CloudEmulator::releaseStalls() {
  control("release", QJsonObject());
}

// Uses request directly because control always posts and this endpoint is read with GET.
int CloudEmulator::stalledRequests() {
  Reply reply = request("GET", "/__emulator/stalled");
  if (reply.status != 200) fail("cannot count stalled requests: " + QString::fromUtf8(reply.body));
  return reply.json()["waiting"].toInt();
}

// The names are indexed by the enum's value, so Fault's first four values must stay in this order,
// from 0 to 3.
void CloudEmulator::injectFault(const QString& pathPrefix, Fault fault, int count,
                                const QString& method) {
  static const char* const kNames[] = {"server-error", "malformed-json", "wrong-content-type",
                                       "cut"};
  control("fault", QJsonObject{{"path", pathPrefix},
                               {"method", method},
                               {"fault", kNames[static_cast<int>(fault)]},
                               {"count", count}});
}

// The body travels as a JSON string decoded from UTF-8, not as raw bytes.
void CloudEmulator::scriptReply(const QString& pathPrefix, int status, const QByteArray& body,
                                const QString& contentType, int count, const QString& method) {
  control("reply", QJsonObject{{"path", pathPrefix},
                               {"method", method},
                               {"status", status},
                               {"body", QString::fromUtf8(body)},
                               {"contentType", contentType},
                               {"count", count}});
}

void CloudEmulator::denyAccess(const QString& databasePath) {
  control("deny", QJsonObject{{"path", databasePath}});
}

void CloudEmulator::reset() {
  control("reset", QJsonObject());
}

// A body that is empty or not JSON comes back as Undefined rather than an error.
QJsonValue CloudEmulator::readData(const QString& path) {
  Reply reply = request("GET", dataTarget(path));
  if (reply.status != 200) fail("cannot read " + path + ": " + QString::fromUtf8(reply.body));
  return reply.json();
}

void CloudEmulator::writeData(const QString& path, const QJsonValue& value) {
  // Wrapped in an array because QJsonDocument writes only arrays and objects; e.g. 5 is written as
  // "[5]" and sent as "5", and "a" as "\"a\"".
  QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  json = json.mid(1, json.size() - 2);  // the value without the array around it
  Reply reply = request("PUT", dataTarget(path), json);
  if (reply.status != 200) fail("cannot write " + path + ": " + QString::fromUtf8(reply.body));
}

}  // namespace quillet::test
