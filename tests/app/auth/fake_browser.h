// What the sign-in tests share: a settings file for the run, a browser that
// the test drives in place of the system's, raw HTTP exchanges with the
// loopback listener, and the code of a failed run.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/auth/form_encoding.h"
#include "cloud/auth.h"
#include "core/completer.h"
#include "core/task.h"
#include "tests/app/platform/fake_host.h"
#include "tests/support/temp_env.h"

namespace quillet::test {

class CloudEmulator;

// A deployment settings file with the OAuth client and endpoints, named by
// QUILLET_SETTINGS for the object's lifetime (the app and the host's export
// both read it).
class SignInSettings {
 public:
  SignInSettings(const QString& authorizationEndpoint, const QString& tokenEndpoint,
                 const QString& clientId = QStringLiteral("1-test.apps.googleusercontent.com"),
                 const QString& clientSecret = QStringLiteral("test-secret"),
                 const QString& caFile = {});
  // Pointing at the emulator, with its desktop client unless told otherwise.
  static std::unique_ptr<SignInSettings> forEmulator(const CloudEmulator& emulator,
                                                     const QString& clientId = {},
                                                     const QString& clientSecret = {});
  QString path() const;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ScopedEnv> env_;
};

// A reply as an HTTP client saw it.
struct HttpPage {
  int status = 0;                        // 0: the connection closed without a reply
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

// Sends `request` word for word to 127.0.0.1:port and reads until the server
// closes the connection.
Task<HttpPage> rawHttp(quint16 port, QByteArray request);
// A GET of `target` ("/oauth/callback?...") as a browser sends it.
QByteArray getRequest(const QByteArray& target, quint16 port, const QByteArray& method = "GET");

// The browser's way back to the listener, which a test may change.
struct Redirect {
  QByteArray method = "GET";
  QUrl url;  // http://127.0.0.1:<port>/oauth/callback?...
};

// Answers the URL launcher's "launch" in place of the system's browser, then
// visits the address: through the emulator's authorization endpoint when it has
// one (useEmulator), else it "consents" itself, sending the state back with the
// code "4/local-consent". Then it goes back to the listener like the real
// browser does, and records what it was answered.
class FakeBrowser {
 public:
  FakeBrowser();
  ~FakeBrowser();

  void useEmulator(const CloudEmulator* emulator);
  // "launch" answers false: the browser cannot be opened.
  void refuseToOpen() { refuse_ = true; }
  // The user closes the tab: nothing goes back to the listener.
  void stayAway() { stayAway_ = true; }
  // The user stays in the browser: the way back to the listener waits until
  // goBack() (the redirect is known, listenerPort() and setRedirect() see it).
  void holdBack() { holding_ = true; }
  void goBack();
  // Changes the way back before it is taken.
  void setRedirect(std::function<void(Redirect&)> change) { change_ = std::move(change); }

  const QStringList& opened() const { return opened_; }
  // The pages the authorization endpoint and the listener answered, in order.
  const QList<HttpPage>& pages() const { return pages_; }
  // The port of the listener of the last address opened.
  quint16 listenerPort() const { return listenerPort_; }
  bool waitForPages(int count);

 private:
  Task<void> visit(QUrl address);

  FakeHost host_;
  QNetworkAccessManager network_;
  const CloudEmulator* emulator_ = nullptr;
  bool refuse_ = false;
  bool stayAway_ = false;
  bool holding_ = false;
  std::vector<Completer<void>> held_;  // the visits waiting for goBack()
  std::function<void(Redirect&)> change_;
  QStringList opened_;
  QList<HttpPage> pages_;
  quint16 listenerPort_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The code of the WindowsGoogleSignInException that ends the run, or the
// failure's text for any other failure ("ok" when it succeeds).
QString signInErrorCode(Task<cloud::GoogleCredential> run);

}  // namespace quillet::test
