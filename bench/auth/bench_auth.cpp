// The desktop sign-in against the local emulator: from the browser's redirect
// reaching the loopback listener to the signed-in cloud user (the listener's
// reply, the token request through the host's export, reading the reply, the
// cloud sign-in), median of rounds, beside the same token request and cloud
// sign-in made bare with the kit (its HTTP client and its authentication) in
// the same run; and the same through the settings screen (its sign-in
// button's action: besides, the host's proxy set-up on a thread of its own,
// the pending cloud sign-in and the screen's rebuilds) until the screen shows
// the user, beside the same bare calls. A sign-in's token request is its first to the token
// endpoint, so the bare one opens a new connection as well (its client drops the kept ones first);
// both sign in to the cloud on the kit's kept connection. The rounds alternate, so that the
// machine's load falls on both alike.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdio>
#include <memory>
#include <optional>

#include "app/auth/form_encoding.h"
#include "app/auth/pkce.h"
#include "app/auth/windows_google_sign_in.h"
#include "app/platform/engine_binding.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/ui/root/quillet_settings_app.h"
#include "app/ui/settings/setting_page.h"
#include "app/util/preferences.h"
#include "bench/support/figure.h"
#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/http_client.h"
#include "core/awaitables.h"
#include "core/network_reply.h"
#include "core/wait.h"
#include "engine/codec/method_channel.h"
#include "tests/support/cloud_emulator.h"

namespace {

namespace cloud = quillet::cloud;
using quillet::bench::median;
using quillet::test::CloudEmulator;

constexpr int kRounds = 15;

// The system's browser, as far as the sign-in sees it: the URL launcher's
// "launch" opens the authorization address, whose redirect (the emulator
// consents at once) goes back to the listener. Notes when that redirect is
// sent.
class Browser {
 public:
  explicit Browser(const CloudEmulator& emulator) : caFile_(emulator.caFile()) {
    quillet::codec::MethodChannel(&messenger_.messenger(), "quillet/url_launcher")
        .setMethodCallHandler([this](const quillet::codec::MethodCall& call,
                                     std::unique_ptr<quillet::codec::MethodResult> result) {
          const auto* url = call.arguments.find("url");
          result->success(quillet::codec::Value(true));
          visit(QUrl(QString::fromStdString(*url->getIf<std::string>()))).detach();
        });
  }

  QElapsedTimer clock;
  std::optional<qint64> redirectSentNs;  // on the clock

 private:
  quillet::Task<void> visit(QUrl address) {
    QNetworkRequest request(address);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(caFile_);
    request.setSslConfiguration(ssl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* authorization = network_.get(request);
    co_await quillet::finished(authorization);
    authorization->deleteLater();
    const QUrl redirect = QUrl::fromEncoded(authorization->rawHeader("Location"));
    redirectSentNs = clock.nsecsElapsed();
    QNetworkReply* listener = network_.get(QNetworkRequest(redirect));
    co_await quillet::finished(listener);
    listener->deleteLater();
  }

 private:
  QString caFile_;
  quillet::ScopedInProcessMessenger messenger_;
  QNetworkAccessManager network_;
};

double throughTheListener(Browser& browser, cloud::App& app) {
  browser.redirectSentNs.reset();
  browser.clock.start();
  const cloud::GoogleCredential credential =
      quillet::waitFor(quillet::authenticateWindowsGoogle([] {}));
  quillet::waitFor(app.auth().signInWithCredential(credential));
  const qint64 end = browser.clock.nsecsElapsed();
  app.auth().signOut();
  return (end - *browser.redirectSentNs) / 1e6;
}

double throughTheScreen(Browser& browser, cloud::App& app, quillet::SettingPageState& screen) {
  browser.redirectSentNs.reset();
  browser.clock.start();
  screen.signInWithGoogle();
  if (!quillet::waitUntil([&] { return screen.user().has_value(); }, std::chrono::seconds(60)))
    throw std::runtime_error("the settings screen did not sign in");
  const qint64 end = browser.clock.nsecsElapsed();
  app.auth().signOut();
  quillet::waitUntil([&] { return !screen.user() && !screen.isSigningIn(); });
  return (end - *browser.redirectSentNs) / 1e6;
}

double bareWithTheKit(CloudEmulator& emulator, cloud::HttpClient& http, cloud::App& app,
                      const quillet::test::GoogleTestAccount& account) {
  const QString redirectUri = QStringLiteral("http://127.0.0.1:50000/oauth/callback");
  const QString verifier = quillet::randomToken();
  const QString code =
      emulator.mintAuthorizationCode(account, redirectUri, quillet::codeChallengeS256(verifier));
  const QByteArray form = quillet::encodeForm({{"client_id", CloudEmulator::kClientId},
                                               {"client_secret", CloudEmulator::kClientSecret},
                                               {"code", code},
                                               {"code_verifier", verifier},
                                               {"grant_type", "authorization_code"},
                                               {"redirect_uri", redirectUri}});
  http.manager().clearConnectionCache();
  QElapsedTimer timer;
  timer.start();
  QNetworkRequest request = http.request(QUrl(emulator.tokenEndpoint()));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  const cloud::HttpReply reply = quillet::waitFor(http.send(request, "POST", form));
  const QString idToken = QJsonDocument::fromJson(reply.body).object().value("id_token").toString();
  quillet::waitFor(app.auth().signInWithCredential({idToken, {}}));
  const double ms = timer.nsecsElapsed() / 1e6;
  app.auth().signOut();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillet-bench-bus");
  try {
    CloudEmulator emulator;
    const quillet::test::GoogleTestAccount account(QStringLiteral("g-bench"),
                                                   QStringLiteral("bench@example.com"));
    emulator.chooseGoogleAccount(account);
    // The settings the sign-in and the host's export read.
    const QString settingsFile = home.filePath(QStringLiteral("settings.json"));
    QFile settings(settingsFile);
    if (!settings.open(QIODevice::WriteOnly)) throw std::runtime_error("no settings file");
    settings.write(
        QJsonDocument(
            QJsonObject{
                {"google", QJsonObject{{"clientId", CloudEmulator::kClientId},
                                       {"clientSecret", CloudEmulator::kClientSecret},
                                       {"authorizationEndpoint", emulator.authorizationEndpoint()},
                                       {"tokenEndpoint", emulator.tokenEndpoint()}}},
                {"caCertificates", emulator.caFile()}})
            .toJson());
    settings.close();
    qputenv("QUILLET_SETTINGS", settingsFile.toUtf8());

    cloud::App* app = quillet::waitFor(cloud::App::initializeApp(emulator.appOptions()));
    cloud::HttpClient tokenClient(emulator.caFile());
    Browser browser(emulator);
    // One of each first: connections and the emulator's account are made.
    throughTheListener(browser, *app);
    bareWithTheKit(emulator, tokenClient, *app, account);

    quillet::Preferences preferences(home.filePath(QStringLiteral("preferences.ini")));
    const auto cloudSync = std::make_shared<quillet::CloudSyncSwitch>(
        [app]() -> cloud::Auth& { return app->auth(); }, preferences);
    quillet::SettingsServices services;
    services.auth = &app->auth();
    services.preferences = &preferences;
    services.cloudSync = cloudSync;
    services.launchUrl = [](QUrl) -> quillet::Task<bool> { co_return true; };
    auto window = std::make_unique<quillet::QuilletSettingsApp>(services);
    window->show();
    quillet::SettingPageState& screen = *window->page()->state();
    throughTheScreen(browser, *app, screen);

    std::vector<double> signIn, bare, onScreen, screenBare;
    for (int round = 0; round < kRounds; ++round) {
      signIn.push_back(throughTheListener(browser, *app));
      bare.push_back(bareWithTheKit(emulator, tokenClient, *app, account));
      onScreen.push_back(throughTheScreen(browser, *app, screen));
      screenBare.push_back(bareWithTheKit(emulator, tokenClient, *app, account));
    }
    bool ok = quillet::bench::reportRatio(
        QStringLiteral("browser redirect at the listener to the signed-in user, median"),
        median(signIn), median(bare), QStringLiteral("ms"), 2);
    ok = quillet::bench::reportRatio(
             QStringLiteral("browser redirect at the listener to the user on the settings "
                            "screen, median"),
             median(onScreen), median(screenBare), QStringLiteral("ms"), 2) &&
         ok;
    window.reset();
    cloud::App::deleteDefaultAppForTesting();
    return ok ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_auth: %s\n", error.what());
    return 1;
  }
}
