// The desktop sign-in against the local cloud emulator, with the host's real
// token export compiled into this program (found by name like in the host),
// and a browser that the test drives: every outcome of the run, what the
// browser is answered, and the listener under bad input.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/auth/loopback_server.h"
#include "app/auth/windows_google_sign_in.h"
#include "app/l10n/system_localizations.h"
#include "app/util/logger.h"
#include "cloud/app.h"
#include "core/own_thread.h"
#include "core/wait.h"
#include "tests/app/auth/fake_browser.h"
#include "tests/support/cloud_emulator.h"

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

// A client of another program on the machine: it sends its request and keeps
// its end of the connection open, reading nothing, after the reply.
class LingeringClient {
 public:
  LingeringClient(quint16 port, QByteArray request)
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)), request_(std::move(request)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Non-blocking: the listener accepts only while the test's loop runs.
    ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~LingeringClient() { ::close(fd_); }
  LingeringClient(const LingeringClient&) = delete;
  LingeringClient& operator=(const LingeringClient&) = delete;

  // Sends the request once connected; true once the reply has come.
  bool answered() {
    if (!sent_)
      sent_ = ::send(fd_, request_.constData(), size_t(request_.size()), MSG_NOSIGNAL) > 0;
    char byte;
    return sent_ && ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

 private:
  int fd_;
  QByteArray request_;
  bool sent_ = false;
};

bool isPortFree(quint16 port) {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, port);
}

// The loopback port named in the authorization address's redirect_uri.
quint16 redirectPort(const QString& address) {
  return quint16(
      QUrl(QUrlQuery(QUrl(address)).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port());
}

class SignInTest : public testing::Test {
 protected:
  SignInTest() {
    browser.useEmulator(&emulator);
    emulator.chooseGoogleAccount(ann);
  }

  // A token request that outlived its run ends before the test does.
  void TearDown() override {
    emulator.releaseStalls();
    EXPECT_TRUE(waitUntil([] { return ownThreadsRunning() == 0; }));
  }

  // Runs a sign-in; counts onCodeReceived and checks that the listener is
  // closed by the time it runs.
  Task<cloud::GoogleCredential> run(WindowsGoogleSignInLimits limits = {}) {
    return authenticateWindowsGoogle(
        [this] {
          ++codeReceived;
          listenerClosedAtCode = isPortFree(browser.listenerPort());
        },
        limits);
  }

  TempHome home;
  CloudEmulator emulator;
  std::unique_ptr<SignInSettings> settings = SignInSettings::forEmulator(emulator);
  FakeBrowser browser;
  GoogleTestAccount ann{"g-ann", "ann@example.org", "Ann"};
  int codeReceived = 0;
  bool listenerClosedAtCode = false;
};

TEST_F(SignInTest, BrowserConsentEndsInACredentialThatSignsInToTheCloud) {
  LogCapture log;
  QString redirectSent;
  browser.setRedirect([&](Redirect& redirect) { redirectSent = redirect.url.toString(); });

  const cloud::GoogleCredential credential = waitFor(run());

  ASSERT_EQ(browser.opened().size(), 1);
  const QString address = browser.opened()[0];
  const QUrlQuery query{QUrl(address)};
  QStringList names;
  for (const auto& [name, value] : query.queryItems()) names << name;
  EXPECT_EQ(names, QStringList({"client_id", "redirect_uri", "response_type", "scope", "state",
                                "code_challenge", "code_challenge_method", "prompt"}));
  EXPECT_TRUE(address.startsWith(emulator.authorizationEndpoint() + "?client_id="));
  EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
            QString("http://127.0.0.1:%1/oauth/callback").arg(browser.listenerPort()));

  // The emulator's redirect, then the listener's page.
  ASSERT_TRUE(browser.waitForPages(2));
  const HttpPage& page = browser.pages()[1];
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(QString::fromUtf8(page.body), systemLocalizations().googleBrowserSuccess());
  EXPECT_EQ(page.headers.value("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(page.headers.value("cache-control"), "no-store");
  EXPECT_EQ(page.headers.value("referrer-policy"), "no-referrer");

  EXPECT_EQ(codeReceived, 1);
  EXPECT_TRUE(listenerClosedAtCode);
  EXPECT_TRUE(credential.accessToken.isEmpty());

  cloud::App* app = waitFor(cloud::App::initializeApp(emulator.appOptions()));
  const cloud::User user = waitFor(app->auth().signInWithCredential(credential));
  cloud::App::deleteDefaultAppForTesting();
  ASSERT_EQ(user.providerData.size(), 1);
  EXPECT_EQ(user.providerData[0].providerId, "google.com");
  EXPECT_EQ(user.email, "ann@example.org");

  // Neither the secret nor the code reached a log line.
  const QString code = QUrlQuery(QUrl(redirectSent)).queryItemValue("code", QUrl::FullyDecoded);
  ASSERT_FALSE(code.isEmpty());
  for (const LogCapture::Entry& entry : log.entries()) {
    EXPECT_FALSE(entry.line.contains(CloudEmulator::kClientSecret)) << entry.line.toStdString();
    EXPECT_FALSE(entry.line.contains(code)) << entry.line.toStdString();
  }
}

// Every way the browser's answer or the token reply can end the run, and the
// code and status it ends with.
TEST_F(SignInTest, EachRefusalEndsWithItsCode) {
  auto redirect = [this](std::function<void(QUrlQuery&)> change) {
    browser.setRedirect([change](Redirect& r) {
      QUrlQuery query(r.url);
      change(query);
      r.url.setQuery(query);
    });
  };
  auto scripted = [this](int status, QByteArray body, QString type = "application/json") {
    emulator.scriptReply("/token", status, body, type);
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* code;
    std::optional<int> status;
    int codeReceived;
  } cases[] = {
      {"user cancels", [&] { emulator.declineGoogleConsent(); }, "cancelled", {}, 0},
      {"error beside a code",
       [&] { redirect([](QUrlQuery& q) { q.addQueryItem("error", "access_denied"); }); },
       "cancelled",
       {},
       0},
      {"two codes",
       [&] { redirect([](QUrlQuery& q) { q.addQueryItem("code", "4/x"); }); },
       "cancelled",
       {},
       0},
      {"empty code",
       [&] {
         redirect([](QUrlQuery& q) {
           q.removeAllQueryItems("code");
           q.addQueryItem("code", "");
         });
       },
       "cancelled",
       {},
       0},
      {"no code",
       [&] { redirect([](QUrlQuery& q) { q.removeAllQueryItems("code"); }); },
       "cancelled",
       {},
       0},
      {"unknown code",
       [&] {
         redirect([](QUrlQuery& q) {
           q.removeAllQueryItems("code");
           q.addQueryItem("code", "4/unknown");
         });
       },
       "invalid_grant", 400, 1},
      {"wrong secret",
       [&] {
         settings.reset();  // one settings file at a time: QUILLET_SETTINGS is put back
         settings = SignInSettings::forEmulator(emulator, {}, "GOCSPX-wrong");
       },
       "invalid_client", 401, 1},
      {"unauthorized client", [&] { scripted(401, R"({"error":"unauthorized_client"})"); },
       "invalid_client", 401, 1},
      {"server error", [&] { emulator.injectFault("/token", CloudEmulator::Fault::ServerError); },
       "token_exchange_failed", 500, 1},
      {"empty 503", [&] { scripted(503, {}, "text/plain"); }, "token_exchange_failed", 503, 1},
      {"HTML 400", [&] { scripted(400, "<html>invalid_grant</html>", "text/html"); },
       "token_exchange_failed", 400, 1},
      {"HTML 200",
       [&] { emulator.injectFault("/token", CloudEmulator::Fault::WrongContentType); },
       "missing_token",
       {},
       1},
      {"empty 200", [&] { scripted(200, {}); }, "missing_token", {}, 1},
      {"not JSON", [&] { scripted(200, "id_token=abc"); }, "missing_token", {}, 1},
      {"empty ID token", [&] { scripted(200, R"({"id_token":""})"); }, "missing_token", {}, 1},
      {"ID token not a text", [&] { scripted(200, R"({"id_token":7})"); }, "missing_token", {}, 1},
      {"64 KiB reply", [&] { scripted(200, QByteArray(65536, ' ') + "{}"); }, "unreachable", {}, 1},
      {"token endpoint down",
       [&] {
         QTcpServer closed;
         closed.listen(QHostAddress::LocalHost);
         const quint16 port = closed.serverPort();
         closed.close();
         settings.reset();
         settings = std::make_unique<SignInSettings>(
             emulator.authorizationEndpoint(), QString("https://127.0.0.1:%1/token").arg(port),
             CloudEmulator::kClientId, CloudEmulator::kClientSecret, emulator.caFile());
       },
       "unreachable",
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.reset();
    settings = SignInSettings::forEmulator(emulator);
    emulator.reset();
    emulator.chooseGoogleAccount(ann);
    browser.setRedirect({});
    codeReceived = 0;
    c.arrange();
    const qsizetype pagesBefore = browser.pages().size();
    try {
      waitFor(run(), 60s);
      ADD_FAILURE() << "signed in";
    } catch (const WindowsGoogleSignInException& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.statusCode(), c.status);
      EXPECT_FALSE(error.message().contains(CloudEmulator::kClientSecret));
    }
    EXPECT_EQ(codeReceived, c.codeReceived);
    // The browser got the success page: its state was right.
    ASSERT_TRUE(browser.waitForPages(pagesBefore + 2));
    EXPECT_EQ(browser.pages().last().status, 200);
    EXPECT_TRUE(isPortFree(browser.listenerPort()));
  }
}

TEST_F(SignInTest, TokenRequestOverItsLimitIsTokenTimeout) {
  emulator.stall("/token");
  EXPECT_EQ(signInErrorCode(run({180s, 300ms})), "token_timeout");
  EXPECT_EQ(codeReceived, 1);
  // The request it gave up on is still held by the emulator (or about to be).
  EXPECT_TRUE(waitUntil([&] { return emulator.stalledRequests() == 1; }));
}

TEST_F(SignInTest, NoBrowserNoRedirectAndNoClientEachEndTheRunWithTheListenerClosed) {
  browser.refuseToOpen();
  EXPECT_EQ(signInErrorCode(run()), "browser_unavailable");
  ASSERT_EQ(browser.opened().size(), 1);
  EXPECT_TRUE(isPortFree(redirectPort(browser.opened()[0])));

  FakeBrowser away;
  away.useEmulator(&emulator);
  away.stayAway();
  EXPECT_EQ(signInErrorCode(authenticateWindowsGoogle([&] { ++codeReceived; }, {300ms, 40s})),
            "timed_out");
  ASSERT_EQ(away.opened().size(), 1);
  EXPECT_TRUE(isPortFree(redirectPort(away.opened()[0])));
  EXPECT_EQ(codeReceived, 0);

  SignInSettings noClient(emulator.authorizationEndpoint(), emulator.tokenEndpoint(), "", "");
  EXPECT_EQ(signInErrorCode(run()), "not_configured");
  SignInSettings plainHttp("http://127.0.0.1:1/o/oauth2/v2/auth", emulator.tokenEndpoint());
  EXPECT_EQ(signInErrorCode(run()), "not_configured");
  EXPECT_EQ(away.opened().size(), 1);
}

// Requests from anything on the machine while the run waits: each gets the
// 400 page or is closed, and the browser's redirect still goes through.
TEST_F(SignInTest, ListenerAnswersBadRequestsAndKeepsWaiting) {
  Redirect valid;
  browser.setRedirect([&](Redirect& redirect) { valid = redirect; });
  browser.stayAway();
  Task<cloud::GoogleCredential> signIn = run();
  ASSERT_TRUE(waitUntil([&] { return !valid.url.isEmpty(); }));
  const quint16 port = browser.listenerPort();
  const QByteArray target = valid.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
  const QString state = QUrlQuery(valid.url).queryItemValue("state", QUrl::FullyDecoded);
  const QByteArray stateItem = "state=" + QUrl::toPercentEncoding(state);

  // A client that never finishes its head, and many that send nothing.
  QTcpSocket slow;
  slow.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(waitUntil([&] { return slow.state() == QAbstractSocket::ConnectedState; }));
  slow.write("GET /oauth/callback?" + stateItem);
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  for (int i = 0; i < 100; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QHostAddress::LocalHost, port);
  }

  struct Case {
    const char* what;
    QByteArray request;
  } cases[] = {
      {"POST to the callback", getRequest(target, port, "POST")},
      {"HEAD of the callback", getRequest(target, port, "HEAD")},
      {"site icon", getRequest("/favicon.ico", port)},
      {"other path with the state", getRequest("/oauth/callbackx?" + stateItem, port)},
      {"no state", getRequest("/oauth/callback?code=4%2Fx", port)},
      {"wrong state", getRequest("/oauth/callback?code=4%2Fx&state=" + QByteArray(43, 'A'), port)},
      {"state twice",
       getRequest("/oauth/callback?code=4%2Fx&" + stateItem + "&" + stateItem, port)},
      {"huge request line",
       getRequest("/oauth/callback?" + stateItem + "&pad=" + QByteArray(20000, 'p'), port)},
      {"malformed line", "HELLO THERE\r\n\r\n"},
      {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"},
      {"TLS hello", QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\n\n", 14)},
  };
  for (const Case& c : cases) {
    const HttpPage page = waitFor(rawHttp(port, c.request));
    EXPECT_EQ(page.status, 400) << c.what;
    if (!c.request.startsWith("HEAD"))
      EXPECT_EQ(QString::fromUtf8(page.body), systemLocalizations().googleBrowserInvalid())
          << c.what;
    EXPECT_EQ(page.headers.value("cache-control"), "no-store") << c.what;
  }
  EXPECT_FALSE(signIn.isReady());

  // Two valid redirects at once: one is accepted, the other refused or dropped.
  Task<HttpPage> first = rawHttp(port, getRequest(target, port));
  Task<HttpPage> second = rawHttp(port, getRequest(target, port));
  const int statuses = waitFor(std::move(first)).status + waitFor(std::move(second)).status;
  EXPECT_TRUE(statuses == 200 || statuses == 600) << statuses;

  const cloud::GoogleCredential credential = waitFor(std::move(signIn));
  EXPECT_FALSE(credential.idToken.isEmpty());
  EXPECT_EQ(codeReceived, 1);
  // Every connection is gone with the listener, and so is the port.
  EXPECT_TRUE(waitUntil([&] { return slow.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_TRUE(waitUntil([&] {
    return std::all_of(idle.begin(), idle.end(), [](const auto& socket) {
      return socket->state() == QAbstractSocket::UnconnectedState;
    });
  }));
  EXPECT_TRUE(isPortFree(port));
}

// A program on the machine fills the listener with bad requests whose 400
// pages it never closes: the browser's redirect still gets in.
TEST_F(SignInTest, ConnectionsLingeringAfterTheirReplyDoNotLockTheBrowserOut) {
  browser.holdBack();
  Task<cloud::GoogleCredential> signIn = run();
  ASSERT_TRUE(waitUntil([&] { return browser.listenerPort() != 0; }));
  const quint16 port = browser.listenerPort();
  std::vector<std::unique_ptr<LingeringClient>> lingering;
  for (int i = 0; i < LoopbackServer::kMaxConnections; ++i)
    lingering.push_back(std::make_unique<LingeringClient>(port, getRequest("/favicon.ico", port)));
  ASSERT_TRUE(waitUntil([&] {
    return std::all_of(lingering.begin(), lingering.end(),
                       [](const auto& client) { return client->answered(); });
  }));

  browser.goBack();
  ASSERT_TRUE(browser.waitForPages(2));
  EXPECT_EQ(browser.pages()[1].status, 200);
  EXPECT_FALSE(waitFor(std::move(signIn)).idToken.isEmpty());
  EXPECT_EQ(codeReceived, 1);
}

}  // namespace
}  // namespace quillet::test
