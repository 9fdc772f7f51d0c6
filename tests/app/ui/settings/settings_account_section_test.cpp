// The Account section and the Google link section on their own: what they
// show for each kind of user, in each state of a sign-in, and the texts of
// the sign-in and linking outcomes.
#include <QBuffer>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>

#include "app/auth/windows_google_sign_in_exception.h"
#include "app/l10n/app_localizations.h"
#include "app/ui/settings/account_profile.h"
#include "app/ui/settings/account_widgets.h"
#include "app/ui/settings/avatar_photos.h"
#include "app/ui/settings/google_account_link.h"
#include "app/ui/settings/settings_button.h"
#include "app/ui/settings/settings_row.h"
#include "app/ui/settings/sign_in_messages.h"
#include "cloud/errors.h"
#include "tests/app/ui/settings/settings_fixture.h"

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

cloud::UserInfo provider(QString id, QString name = {}, QString email = {}, QString photo = {}) {
  return {.providerId = std::move(id),
          .uid = QStringLiteral("p"),
          .displayName = std::move(name),
          .email = std::move(email),
          .photoUrl = std::move(photo)};
}

// The cases expect the Google entry's name, address and photo to lead; the user's own trimmed
// values fill in only when Google is the sole provider, as the second case (a password entry
// before Google) gets no address and no photo despite the user having both.
TEST(AccountCardProfile, NameAddressAndPhotoComeFromTheGoogleEntryFirst) {
  // Each expected field is optional: std::nullopt means the profile must leave that field empty,
  // and hasGoogle says whether a "google.com" entry was found.
  struct Case {
    const char* what;
    cloud::User user;
    std::optional<QString> name, email, photo;
    bool hasGoogle;
  };
  const QString photo = QStringLiteral("https://photos.example/a.png");
  const Case cases[] = {
      {"Google-only: the user's own values, trimmed, stand in",
       {.email = QStringLiteral(" own@example.org "),
        .displayName = QStringLiteral("  Ann Lee  "),
        .photoUrl = photo,
        .providerData = {provider("google.com")}},
       QStringLiteral("Ann Lee"),
       QStringLiteral("own@example.org"),
       photo,
       true},
      {"e-mail provider first: only the Google entry counts",
       {.email = QStringLiteral("own@example.org"),
        .displayName = QStringLiteral("Own"),
        .photoUrl = photo,
        .providerData = {provider("password", "Pat", "pat@example.org"),
                         provider("google.com", "Gee", "")}},
       QStringLiteral("Gee"),
       std::nullopt,
       std::nullopt,
       true},
      {"no Google entry: no name, the first provider address",
       {.email = QStringLiteral("own@example.org"),
        .displayName = QStringLiteral("Own"),
        .providerData = {provider("password", "Pat", "  "),
                         provider("phone", "", "b@example.org")}},
       std::nullopt,
       QStringLiteral("b@example.org"),
       std::nullopt,
       false},
      {"no providers at all: the user's own address",
       {.email = QStringLiteral(" own@example.org")},
       std::nullopt,
       QStringLiteral("own@example.org"),
       std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case's sentence to any failure inside the loop, so a mismatch names
    // its case.
    SCOPED_TRACE(c.what);
    const AccountCardProfile profile = accountCardProfile(c.user);
    EXPECT_EQ(profile.name, c.name);
    EXPECT_EQ(profile.email, c.email);
    EXPECT_EQ(profile.photoUrl, c.photo);
    EXPECT_EQ(profile.hasGoogle, c.hasGoogle);
  }
}

// Checks the English text for each sign-in code, the HTTP status placed in the token-exchange
// text, and that a code which matches no known one falls back to the exception's own message.
TEST(SignInMessages, EveryCodeHasItsTextAndAnUnknownOneItsOwnMessage) {
  namespace Code = WindowsGoogleSignInCode;
  // An English locale with its two other fields empty selects the English texts.
  const AppLocalizations& en = lookupAppLocalizations(AppLocale{"en", {}, {}});
  const std::pair<QString, const char*> cases[] = {
      {Code::kNotConfigured, "Google sign-in is not configured in this Windows build."},
      {Code::kBrowserUnavailable, "Unable to open the browser for Google sign-in."},
      {Code::kTimedOut, "Google sign-in timed out. Please try again."},
      {Code::kCancelled, "Google sign-in was cancelled or declined."},
      {Code::kInvalidClient,
       "Google rejected the OAuth client. Check the Windows client ID and secret."},
      {Code::kInvalidGrant,
       "Google rejected the authorization code (invalid_grant). Try signing in again."},
      {Code::kMissingToken, "Google did not return a sign-in token."},
      {Code::kTokenTimeout,
       "The Google token request timed out. Check your connection and try again."},
      {Code::kUnreachable, "Quillet could not reach Google to exchange the authorization code."},
      {Code::kProxyTimeout, "Windows proxy detection timed out. Try signing in again."},
      {Code::kFirebasePending, "Firebase is still finishing the previous sign-in attempt."},
      {Code::kFirebasePreviousAttempt,
       "Firebase is still finishing the previous attempt. Wait a moment or restart Quillet."},
      {Code::kFirebaseTimeout, "Firebase sign-in timed out. Check your connection and try again."},
  };
  // The streamed code names the failing entry, since the loop has no SCOPED_TRACE.
  for (const auto& [code, text] : cases)
    EXPECT_EQ(windowsGoogleSignInMessage(en, WindowsGoogleSignInException::withCode(code)),
              QString::fromUtf8(text))
        << code.toStdString();
  // The status of a refused exchange, 0 without one; in each language.
  EXPECT_EQ(windowsGoogleSignInMessage(
                en, WindowsGoogleSignInException::withCode(Code::kTokenExchangeFailed, 503)),
            QStringLiteral("Google token exchange failed (HTTP 503)."));
  // An exception built from a message and a code carries no status, so the German text reads "HTTP
  // 0".
  EXPECT_EQ(windowsGoogleSignInMessage(
                lookupAppLocalizations(AppLocale{"de", {}, {}}),
                WindowsGoogleSignInException(QStringLiteral("x"), Code::kTokenExchangeFailed)),
            QStringLiteral("Der Google-Tokenaustausch ist fehlgeschlagen (HTTP 0)."));
  // Codes are compared exactly.
  EXPECT_EQ(
      windowsGoogleSignInMessage(en, WindowsGoogleSignInException(QStringLiteral("Odd failure."),
                                                                  QStringLiteral("Timed_out"))),
      QStringLiteral("Odd failure."));
}

// The outcome of linkGoogleAccount for each way its three actions can end.
TEST(LinkGoogleAccount, RefusalsForAnotherUsersAccountSwitchAndAllElseFails) {
  // Each Step says how one fake action ends; kNotRun marks an action the case expects never to be
  // called, and it falls into the default branch like kOk.
  enum Step { kOk, kFails, kAlreadyInUse, kEmailInUse, kOtherCloudError, kNotRun };
  // Builds a fake link or switch action that counts each call through `runs` and then returns or
  // throws as its step says.
  auto action = [](Step step, int* runs) {
    return [step, runs](cloud::GoogleCredential) -> Task<void> {
      ++*runs;
      switch (step) {
        case kFails:
          // A StateError stands for a failure that is not a cloud error at all.
          throw StateError(QStringLiteral("broken"));
        case kAlreadyInUse:
          // The two "already-in-use" cloud codes are what the expected outcomes turn into a
          // switch; "provider-already-linked" does not.
          throw cloud::CloudError(QStringLiteral("credential-already-in-use"), "taken");
        case kEmailInUse:
          throw cloud::CloudError(QStringLiteral("email-already-in-use"), "used");
        case kOtherCloudError:
          throw cloud::CloudError(QStringLiteral("provider-already-linked"), "linked");
        default:
          co_return;
      }
    };
  };
  struct Case {
    bool authenticates;
    Step link, switchTo;
    GoogleAccountLinkOutcome outcome;
  };
  using O = GoogleAccountLinkOutcome;
  // Traced: {true, kAlreadyInUse, kOk} has the link throw "credential-already-in-use", then the
  // switch run once and return, giving switched; {true, kAlreadyInUse, kFails} runs both but the
  // switch throws, giving failed; {true, kOtherCloudError, kNotRun} fails without any switch.
  const Case cases[] = {
      {false, kNotRun, kNotRun, O::failed},     {true, kOk, kNotRun, O::linked},
      {true, kAlreadyInUse, kOk, O::switched},  {true, kEmailInUse, kOk, O::switched},
      {true, kAlreadyInUse, kFails, O::failed}, {true, kOtherCloudError, kNotRun, O::failed},
      {true, kFails, kNotRun, O::failed},
  };
  for (const Case& c : cases) {
    // The three fields are printed side by side, e.g. "125" for an authenticating case whose link
    // fails with "credential-already-in-use" and whose switch succeeds.
    SCOPED_TRACE(testing::Message() << c.authenticates << c.link << c.switchTo);
    int links = 0, switches = 0;
    // The first argument authenticates; when it throws, neither action may run, as the counters
    // then check.
    const O outcome = waitFor(linkGoogleAccount(
        [&c]() -> Task<cloud::GoogleCredential> {
          if (!c.authenticates)
            throw WindowsGoogleSignInException::withCode(WindowsGoogleSignInCode::kCancelled);
          co_return cloud::GoogleCredential{QStringLiteral("id-token"), {}};
        },
        action(c.link, &links), action(c.switchTo, &switches)));
    // Comparing the toString forms makes a mismatch print readable outcome names.
    EXPECT_EQ(toString(outcome), toString(c.outcome));
    // Each action must run exactly once when its step is set and never when it is kNotRun.
    EXPECT_EQ(links, c.link == kNotRun ? 0 : 1);
    EXPECT_EQ(switches, c.switchTo == kNotRun ? 0 : 1);
  }
  const AppLocalizations& en = lookupAppLocalizations(AppLocale{"en", {}, {}});
  EXPECT_EQ(googleLinkMessage(en, O::switched), QStringLiteral("Switched to your Google account."));
}

class AccountSectionTest : public SettingsFixture {
 protected:
  // Looks a button up by object name; null when the screen shows no such button.
  SettingsButton* button(const char* name) {
    return find<SettingsButton>(QString::fromLatin1(name));
  }
  // An empty string when the waiting label is absent, so a check can compare without a null test.
  QString waitingText() {
    auto* label = find<QLabel>(QStringLiteral("signInWaitingMessage"));
    return label ? label->text() : QString();
  }
};

TEST_F(AccountSectionTest, SignedOutTheButtonGivesWayToTheProgressWhileSigningIn) {
  open();
  state()->selectSection(SettingsSection::kAccount);
  ASSERT_NE(button("signInWithGoogleButton"), nullptr);
  EXPECT_TRUE(button("signInWithGoogleButton")->isEnabled());
  // Before any sign-in the progress indicator is not created at all.
  EXPECT_EQ(find(QStringLiteral("signInWaitingIndicator")), nullptr);

  // The given message replaces the default waiting text, and the button is disabled until the
  // sign-in ends.
  state()->setSigningIn(true, QStringLiteral("Connecting to Google…"));
  EXPECT_FALSE(button("signInWithGoogleButton")->isEnabled());
  EXPECT_EQ(waitingText(), QStringLiteral("Connecting to Google…"));
  state()->setSigningIn(false, std::nullopt);
  EXPECT_TRUE(button("signInWithGoogleButton")->isEnabled());
  EXPECT_EQ(find(QStringLiteral("signInWaitingIndicator")), nullptr);
}

TEST_F(AccountSectionTest, ASignInThatCannotStartEndsInALongSnackBarAndAnEnabledButton) {
  // No OAuth client in the deployment settings of this test.
  open();
  state()->selectSection(SettingsSection::kAccount);
  click(button("signInWithGoogleButton"));
  // The failure arrives asynchronously, so the test waits for the snack bar rather than reading it
  // right after the click.
  ASSERT_TRUE(waitUntil([&] { return !snackBarText().isEmpty(); }));
  EXPECT_EQ(snackBarText(),
            QStringLiteral("Google sign-in is not configured in this Windows build."));
  // 12000 ms is the longer display time; snackBarInterval returns -1 when no message timer is
  // running.
  EXPECT_EQ(snackBarInterval(), 12000);
  EXPECT_FALSE(state()->isSigningIn());
  EXPECT_TRUE(button("signInWithGoogleButton")->isEnabled());
  // Nothing was handed to launchUrl, so no browser was opened.
  EXPECT_TRUE(launched.empty());
}

TEST_F(AccountSectionTest, SignedInTheCardShowsTheGoogleAccountAndTheLinkSectionFollowsIt) {
  // A user whose only provider is e-mail and password, so the screen shows the unlinked state.
  auth.signIn(cloud::User{.uid = QStringLiteral("u1"),
                          .providerData = {provider("password", "Pat", "pat@example.org")}});
  open();
  state()->selectSection(SettingsSection::kAccount);
  // No Google: the "user" tile, "Signed in", the provider's address, the
  // link button and its note.
  EXPECT_EQ(find(QStringLiteral("googleAccountAvatar")), nullptr);
  auto* row = find<SettingsRow>(QStringLiteral("accountRow"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Signed in"));
  EXPECT_EQ(qobject_cast<QLabel*>(row->subtitle())->text(), QStringLiteral("pat@example.org"));
  ASSERT_NE(button("linkGoogleButton"), nullptr);
  EXPECT_TRUE(button("linkGoogleButton")->isEnabled());
  EXPECT_NE(find(QStringLiteral("linkGoogleNote")), nullptr);

  // A linking runs: both buttons disabled, the indicator without a message.
  state()->setSigningIn(true, std::nullopt);
  EXPECT_FALSE(button("linkGoogleButton")->isEnabled());
  EXPECT_FALSE(button("manageAccountButton")->isEnabled());
  // With no message given, the indicator falls back to the default waiting text.
  EXPECT_EQ(waitingText(), QStringLiteral("Waiting for sign in…"));
  state()->setSigningIn(false, std::nullopt);

  // With Google (an http photo): the avatar keeps its icon, and the link
  // section is gone from the Account and the Sync section.
  auth.signIn(cloud::User{.uid = QStringLiteral("u1"),
                          .providerData = {provider("google.com", "Gee", "gee@example.org",
                                                    "http://photos.example/gee.png")}});
  auto* avatar = find<GoogleAccountAvatar>(QStringLiteral("googleAccountAvatar"));
  ASSERT_NE(avatar, nullptr);
  // The photo address is http, which isPhotoAddress refuses, so no photo is shown.
  EXPECT_FALSE(avatar->showsPhoto());
  EXPECT_EQ(find<SettingsRow>(QStringLiteral("accountRow"))->titleLabel()->text(),
            QStringLiteral("Gee"));
  EXPECT_EQ(button("linkGoogleButton"), nullptr);
  // The Sync section is checked too, since it can also offer linking.
  state()->selectSection(SettingsSection::kSync);
  EXPECT_EQ(button("linkGoogleButton"), nullptr);
}

TEST(PhotoAddress, OnlyHttpsWithAHostIsLoaded) {
  EXPECT_TRUE(isPhotoAddress(QStringLiteral("https://photos.example/a.png")));
  // Plain http, an https address without a host, a file or data address, an empty string and an
  // address without a scheme are all refused.
  for (const char* address : {"http://photos.example/a.png", "https:///a.png", "file:///a.png",
                              "data:image/png;base64,AAAA", "", "photos.example/a.png"})
    EXPECT_FALSE(isPhotoAddress(QString::fromLatin1(address))) << address;
}

// A plain HTTP server on 127.0.0.1 that answers each path in its own way.
class PhotoServer : public QTcpServer {
 public:
  PhotoServer() {
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
      // Drains every pending connection, since one signal can stand for several.
      while (QTcpSocket* socket = nextPendingConnection()) {
        // The socket is the context of both connections, so they end when it is deleted.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QUrl url(const char* path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
  }
  // Counts requests whose headers arrived complete, so a test can bound redirect rounds.
  int requests = 0;

 private:
  void answer(QTcpSocket* socket) {
    const QByteArray request = socket->readAll();
    // Data without the blank line that ends the headers is not counted or answered.
    if (!request.contains("\r\n\r\n")) return;
    ++requests;
    // The path is the second space-separated word of the request line: "GET /loop HTTP/1.1" gives
    // "/loop"; a line with fewer words gives an empty path and thus the 404.
    const QByteArray path = request.split(' ').value(1);
    if (path == "/photo.png") {
      // A 32×32 red picture encoded as PNG in memory is the one valid photo.
      QImage image(32, 32, QImage::Format_RGB32);
      image.fill(Qt::red);
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      reply(socket, "200 OK", "Content-Type: image/png\r\n", png);
    } else if (path == "/loop") {
      // Redirects back to itself, so only the client's redirect bound can end it.
      reply(socket, "302 Found", "Location: " + url("/loop").toEncoded() + "\r\n", {});
    } else if (path == "/huge") {
      // Claims a gigabyte and starts sending it.
      socket->write(
          "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1073741824\r\n\r\n");
      // Sends 64 KiB of the claimed gigabyte and leaves the connection open.
      socket->write(QByteArray(64 * 1024, 'x'));
    } else if (path == "/endless") {
      // No length, and more than the bound.
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
      // 80 blocks of 64 KiB make 5,242,880 bytes with no Content-Length.
      for (int i = 0; i < 80; ++i) socket->write(QByteArray(64 * 1024, 'x'));
    } else if (path == "/page") {
      reply(socket, "200 OK", "Content-Type: text/html\r\n", "<html>not a picture</html>");
    } else if (path == "/trickle") {
      // Promises 100 bytes and never sends them, so only the caller's time limit ends the
      // download.
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100\r\n\r\n");
    } else {
      reply(socket, "404 Not Found", "", "missing");
    }
  }
  // Writes a full response whose Content-Length is computed from the body.
  static void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& headers,
                    const QByteArray& body) {
    socket->write("HTTP/1.1 " + status + "\r\n" + headers +
                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
  }
};

TEST(DownloadPhoto, APictureIsScaledAndEverythingElseGivesNone) {
  PhotoServer server;
  // A client built with default options.
  cloud::HttpClient http({});
  // The 32×32 picture is scaled to the requested 88 pixels on each side.
  const QImage photo = waitFor(downloadPhoto(http, server.url("/photo.png"), 88));
  EXPECT_EQ(photo.size(), QSize(88, 88));
  // Each ends on its own bound, long before the overall time limit, but for
  // the trickle, which only that limit ends.
  const std::pair<const char*, std::chrono::milliseconds> cases[] = {
      {"/loop", 600s}, {"/huge", 600s},    {"/endless", 600s},
      {"/page", 600s}, {"/missing", 600s}, {"/trickle", 1s}};
  for (const auto& [path, limit] : cases) {
    SCOPED_TRACE(path);
    // The count before each case lets the bound apply to that case's requests alone.
    const int before = server.requests;
    // waitFor gets 30 s, so a download that relied on the 600 s limit would fail this wait instead
    // of hanging.
    EXPECT_TRUE(waitFor(downloadPhoto(http, server.url(path), 88, limit), 30s).isNull());
    // A redirect loop ends after a few rounds.
    EXPECT_LE(server.requests - before, kMaxPhotoRedirects + 1);
  }
}

// The texts one locale must show: the sign-in button, the row's note, the browser waiting message
// and the link button.
struct LanguageCase {
  const char* locale;
  const char* signInWithGoogle;
  const char* signInHistory;
  const char* waiting;
  const char* linkGoogle;
};

class AccountLanguageTest : public SettingsFixture,
                            public testing::WithParamInterface<LanguageCase> {
 protected:
  // The parameter's locale goes to the fixture, which hands it to its engine.
  AccountLanguageTest() : SettingsFixture({GetParam().locale}) {}
};

TEST_P(AccountLanguageTest, TheSectionSpeaksTheWindowsLanguage) {
  const LanguageCase& c = GetParam();
  open();
  state()->selectSection(SettingsSection::kAccount);
  EXPECT_EQ(find<SettingsButton>(QStringLiteral("signInWithGoogleButton"))->text(),
            QString::fromUtf8(c.signInWithGoogle));
  EXPECT_EQ(
      qobject_cast<QLabel*>(find<SettingsRow>(QStringLiteral("accountRow"))->subtitle())->text(),
      QString::fromUtf8(c.signInHistory));
  // Uses the screen's own browser waiting text, so the expected value checks the translation.
  state()->setSigningIn(true, state()->localizations().waitingForGoogleBrowser());
  EXPECT_EQ(find<QLabel>(QStringLiteral("signInWaitingMessage"))->text(),
            QString::fromUtf8(c.waiting));
  state()->setSigningIn(false, std::nullopt);
  // Signing in by uid alone gives a user without Google, so the link button appears.
  auth.signIn(QStringLiteral("u1"));
  EXPECT_EQ(find<SettingsButton>(QStringLiteral("linkGoogleButton"))->text(),
            QString::fromUtf8(c.linkGoogle));
}

// Test names take the first two letters of each locale: en, de and ja.
INSTANTIATE_TEST_SUITE_P(
    Languages, AccountLanguageTest,
    testing::Values(
        LanguageCase{"en-US", "Sign in with Google",
                     "Keep your clipboard history available across devices.",
                     "Waiting for Google in your browser…", "Link Google Account"},
        LanguageCase{"de-DE", "Mit Google anmelden",
                     "Halten Sie Ihren Zwischenablageverlauf auf allen Geräten verfügbar.",
                     "Warten auf Google in Ihrem Browser…", "Google-Konto verknüpfen"},
        LanguageCase{"ja-JP", "Google でサインイン",
                     "クリップボードの履歴をすべてのデバイスで使えるようにします。",
                     "ブラウザで Google の応答を待っています…", "Google アカウントをリンク"}),
    [](const auto& info) { return std::string(info.param.locale).substr(0, 2); });

}  // namespace
}  // namespace quillet::test
