/*
 * Support for the sign-in tests. SignInSettings writes a JSON settings file into a temporary
 * directory and names it in QUILLET_SETTINGS, and rawHttp and getRequest speak plain HTTP to the
 * loopback listener. FakeBrowser answers the URL launcher channel on a FakeHost and then visits
 * the opened address. A visit either fetches the address from the emulator and follows its 302 by
 * hand, or builds the redirect itself from the address's redirect_uri and state. It may then wait
 * for goBack() before sending the redirect to the listener, recording each page it gets. The
 * alive_ flag, shared with every visit, lets visits that outlive the browser stop before touching
 * it.
 */
#include "tests/app/auth/fake_browser.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QUrlQuery>

#include "app/auth/windows_google_sign_in_exception.h"
#include "core/awaitables.h"
#include "core/completer.h"
#include "core/network_reply.h"
#include "core/wait.h"
#include "tests/support/cloud_emulator.h"

namespace quillet::test {

SignInSettings::SignInSettings(const QString& authorizationEndpoint, const QString& tokenEndpoint,
                               const QString& clientId, const QString& clientSecret,
                               const QString& caFile) {
  QJsonObject google{{"clientId", clientId},
                     {"clientSecret", clientSecret},
                     {"authorizationEndpoint", authorizationEndpoint},
                     {"tokenEndpoint", tokenEndpoint}};
  QJsonObject root{{"google", google}};
  // The CA file key is written only when one is given.
  if (!caFile.isEmpty()) root["caCertificates"] = caFile;
  QFile file(path());
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the settings");
  file.write(QJsonDocument(root).toJson());
  file.close();
  // The variable is set only after the file is fully written and closed, so a reader never finds a
  // partial file.
  env_ = std::make_unique<ScopedEnv>("QUILLET_SETTINGS", path().toUtf8());
}

std::unique_ptr<SignInSettings> SignInSettings::forEmulator(const CloudEmulator& emulator,
                                                            const QString& clientId,
                                                            const QString& clientSecret) {
  // An empty client id or secret means the emulator's own, so an empty client has to be built with
  // the constructor directly.
  return std::make_unique<SignInSettings>(
      emulator.authorizationEndpoint(), emulator.tokenEndpoint(),
      clientId.isEmpty() ? CloudEmulator::kClientId : clientId,
      clientSecret.isEmpty() ? CloudEmulator::kClientSecret : clientSecret, emulator.caFile());
}

QString SignInSettings::path() const {
  return dir_.filePath(QStringLiteral("settings.json"));
}

namespace {

// Without a blank line after the head, the page keeps status 0. The status is the second word of
// the first line, so "HTTP/1.1 400 Bad Request" gives 400. Trimming removes the '\r' of each line,
// names are lower-cased, lines without a name before a colon are skipped, and a repeated header
// keeps its last value.
HttpPage parseReply(const QByteArray& bytes) {
  HttpPage page;
  const qsizetype end = bytes.indexOf("\r\n\r\n");
  if (end < 0) return page;
  const QList<QByteArray> lines = bytes.left(end).split('\n');
  const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
  page.status = status.value(1).toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0)
      page.headers.insert(lines[i].left(colon).trimmed().toLower(),
                          lines[i].mid(colon + 1).trimmed());
  }
  page.body = bytes.mid(end + 4);
  return page;
}

}  // namespace

// The buffer is shared so the readyRead handler can append to it. The request is written once
// connected, and the exchange ends on a disconnect or any socket error, with completion posted to
// the event loop rather than run inside the signal.
Task<HttpPage> rawHttp(quint16 port, QByteArray request) {
  auto socket = std::make_unique<QTcpSocket>();
  auto received = std::make_shared<QByteArray>();
  Completer<void> closed;
  QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(),
                   [s = socket.get(), received] { *received += s->readAll(); });
  // A refused or dropped connection ends the exchange as well.
  QObject::connect(socket.get(), &QTcpSocket::disconnected, socket.get(), [closed]() mutable {
    postToEventLoop([closed]() mutable { closed.complete(); });
  });
  QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(),
                   [closed](QAbstractSocket::SocketError) mutable {
                     postToEventLoop([closed]() mutable { closed.complete(); });
                   });
  QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(),
                   [s = socket.get(), request] { s->write(request); });
  socket->connectToHost(QHostAddress::LocalHost, port);
  co_await closed.task();
  *received += socket->readAll();
  co_return parseReply(*received);
}

QByteArray getRequest(const QByteArray& target, quint16 port, const QByteArray& method) {
  // The target must already be percent-encoded, since it is copied into the request line as it is.
  return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
         "\r\nUser-Agent: FakeBrowser\r\nAccept: text/html\r\n\r\n";
}

FakeBrowser::FakeBrowser() {
  host_.handle("quillet/url_launcher",
               [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
                 // Like the real channel: a missing or non-string url is answered with
                 // bad_arguments. Every address is recorded, even one the browser refuses, and the
                 // visit starts only after the answer.
                 const codec::Value* url = call.arguments.find("url");
                 if (!url || !url->getIf<std::string>())
                   return result->error("bad_arguments", "Expected a url");
                 const QString address = QString::fromStdString(*url->getIf<std::string>());
                 opened_ << address;
                 result->success(codec::Value(!refuse_));
                 if (!refuse_) visit(QUrl(address, QUrl::StrictMode)).detach();
               });
}

FakeBrowser::~FakeBrowser() {
  *alive_ = false;
  goBack();  // the held visits end, finding the browser gone
}

void FakeBrowser::goBack() {
  holding_ = false;
  // holding_ is cleared and the list taken out first, so later visits do not wait and held_ starts
  // empty again.
  std::vector<Completer<void>> held = std::move(held_);
  for (Completer<void>& visit : held) visit.complete();
}

void FakeBrowser::useEmulator(const CloudEmulator* emulator) {
  emulator_ = emulator;
}

Task<void> FakeBrowser::visit(QUrl address) {
  // A copy of the shared pointer keeps the flag readable after the browser is destroyed.
  const std::shared_ptr<bool> alive = alive_;
  Redirect redirect;
  if (emulator_) {
    QNetworkRequest request(address);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(emulator_->caFile());
    request.setSslConfiguration(ssl);
    // A manual policy hands back the emulator's 302 and its Location instead of following it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The manager owns the reply: it goes with the browser, which may end
    // before the reply does.
    QNetworkReply* reply = network_.get(request);
    try {
      co_await finished(reply);
    } catch (const SenderDestroyed&) {
      co_return;
    }
    if (!*alive) co_return;
    reply->deleteLater();
    HttpPage page{
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), {}, reply->readAll()};
    const QByteArray location = reply->rawHeader("Location");
    pages_ << page;
    // Only a 302 leads on to the listener; any other status is recorded and ends the visit.
    if (page.status != 302) co_return;
    redirect.url = QUrl::fromEncoded(location, QUrl::StrictMode);
  } else {
    const QUrlQuery query(address);
    // The state is re-encoded and the code is sent as "4%2Flocal-consent", as a real consent
    // redirect would carry it.
    redirect.url = QUrl(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    redirect.url.setQuery(
        QString::fromLatin1(
            "state=" + encodeFormComponent(query.queryItemValue("state", QUrl::FullyDecoded)) +
            "&code=4%2Flocal-consent&scope=openid+email+profile"),
        QUrl::StrictMode);
  }
  // The port is recorded before the change hook and before any hold, so tests can read it while
  // the browser waits.
  listenerPort_ = quint16(redirect.url.port());
  if (change_) change_(redirect);
  // stayAway is checked after the hook, so the test still sees the redirect that was never sent.
  if (stayAway_) co_return;
  if (holding_) {
    Completer<void> back;
    held_.push_back(back);
    co_await back.task();
    if (!*alive) co_return;
  }
  // Only the encoded path and query are kept, as the request-line target.
  const QByteArray target = redirect.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
  const HttpPage page =
      co_await rawHttp(listenerPort_, getRequest(target, listenerPort_, redirect.method));
  if (*alive) pages_ << page;
}

bool FakeBrowser::waitForPages(int count) {
  // The result is whatever waitUntil reports, true once at least count pages are recorded.
  return waitUntil([&] { return pages_.size() >= count; });
}

QString signInErrorCode(Task<cloud::GoogleCredential> run) {
  // Any other exception yields its what() text, so a test comparing codes also sees unexpected
  // failures.
  try {
    waitFor(std::move(run), std::chrono::seconds(60));
    return QStringLiteral("ok");
  } catch (const WindowsGoogleSignInException& error) {
    return error.code();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
}

}  // namespace quillet::test
