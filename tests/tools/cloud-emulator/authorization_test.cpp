// The emulated authorization endpoint as a browser meets it: the account
// chooser, its redirects back to the loopback address, the consent chosen
// beforehand, and the requests it refuses.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrlQuery>

#include "core/wait.h"

#include "tests/tools/cloud-emulator/emulator_fixture.h"

namespace quillet::test {
namespace {

// RFC 7636, appendix B.
constexpr char kVerifier[] = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// The S256 challenge paired with kVerifier. Every request() carries it, and exchange() later
// redeems codes with kVerifier, so a code issued here can only be exchanged with that verifier.
constexpr char kChallenge[] = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// redirected() compares the Location, with its query removed, against this exact string, so the
// emulator must send the browser back to the same port and path.
constexpr char kRedirect[] = "http://127.0.0.1:53123/oauth/callback";
// The authorization endpoint, relative to emulator.baseUrl(). GET shows the account chooser or a
// preset outcome, and POST submits the chooser's form.
constexpr char kPath[] = "/o/oauth2/v2/auth";

// A reply as the browser sees it. (The emulator's test client decodes
// Location headers, so these requests go through Qt.)
struct Page {
  int status = 0;
  QByteArray body;
  QByteArray contentType;
  QByteArray location;
};

class AuthorizationTest : public EmulatorTest {
 protected:
  using Params = Fields;
  // Adds the emulator's CA file to the default trust so the TLS handshake with the emulator
  // succeeds. Manual redirects keep a 302 as it is, so its Location can be read rather than
  // followed.
  Page fetch(const QByteArray& method, const QString& target, const QByteArray& body = {}) {
    QNetworkRequest request(QUrl(emulator.baseUrl() + target));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(emulator.caFile());
    request.setSslConfiguration(ssl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The form content type is set on every request, GET included, so POST bodies from formEncode
    // are read as forms.
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The unique_ptr deletes the reply when fetch returns, after the Page fields have been read
    // from it.
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    // Status, body and headers are read only once the reply has finished, so none of them is
    // partial.
    waitUntil([&] { return reply->isFinished(); });
    // A reply without a status converts to 0, and absent headers come back empty. The error-page
    // cases rely on an empty location.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->rawHeader("Content-Type"), reply->rawHeader("Location")};
  }

  // The desktop sign-in's request, with one field replaced (a null value
  // leaves it out).
  Params request(const QString& name = {}, const QString& value = {}) {
    // withField swaps one entry of this full request. For example, request("client_id",
    // kWebClientId) keeps the other seven fields, and request("scope", QString()) drops scope for
    // the "no scope" case.
    return withField({{"client_id", CloudEmulator::kClientId},
                      {"redirect_uri", kRedirect},
                      {"response_type", "code"},
                      {"scope", "openid email profile"},
                      {"state", state},
                      {"code_challenge", kChallenge},
                      {"code_challenge_method", "S256"},
                      {"prompt", "select_account"}},
                     name, value);
  }
  Page get(const Params& params) {
    // The fields go into the query string after "?", the way a browser opens the sign-in URL.
    return fetch("GET", QString::fromLatin1(kPath + ("?" + formEncode(params))));
  }
  // The same fields travel as a form body, the way the chooser page's buttons post them back.
  Page post(const Params& form) { return fetch("POST", kPath, formEncode(form)); }
  // The query of a redirect to kRedirect; fails the test for any other reply.
  QUrlQuery redirected(const Page& reply) {
    // These are EXPECTs, not ASSERTs, so the test goes on after a wrong reply. The returned query
    // may then be empty, and the caller's checks fail too. StrictMode makes a malformed Location
    // invalid instead of repairing it.
    EXPECT_EQ(reply.status, 302) << reply.body.toStdString();
    const QUrl location(QString::fromUtf8(reply.location), QUrl::StrictMode);
    EXPECT_TRUE(location.isValid()) << reply.location.toStdString();
    EXPECT_EQ(location.adjusted(QUrl::RemoveQuery).toString(), kRedirect);
    return QUrlQuery(location);
  }
  // Exchanges a code of the desktop client; yields the ID token's claims.
  QJsonValue exchange(const QString& code) {
    // The code was issued for request()'s kChallenge and kRedirect, so the grant must present
    // kVerifier and the same redirect.
    Reply reply = postToTokenEndpoint(tokenForm(code, kVerifier, kRedirect));
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    // The claims are the second dot-separated part of the token: for "h.p.s", section('.', 1, 1)
    // gives "p". Only the claims are compared, so the signature is not checked here.
    const QString idToken = reply.json()["id_token"].toString();
    return parse(
        QByteArray::fromBase64(idToken.section('.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding)
            .constData());
  }

  // A single manager shared by every fetch of a test.
  QNetworkAccessManager network;
  // Characters a state may hold that HTML and URLs must both survive.
  QString state = QStringLiteral("s t&a\"te<b>+/=%");
};

// The first GET has no preset consent, so the chooser page is shown. It lists both known accounts
// and repeats the request's fields.
TEST_F(AuthorizationTest, ChooserOffersKnownAccountsAndRedirectsWithACodeForTheChosenOne) {
  Page page = get(request());
  ASSERT_EQ(page.status, 200);
  EXPECT_TRUE(page.contentType.startsWith("text/html"));
  EXPECT_TRUE(page.body.contains("ann@example.org"));
  EXPECT_TRUE(page.body.contains("bob@example.org"));
  // The request's fields travel on as hidden inputs, escaped.
  EXPECT_TRUE(page.body.contains("value=\"s t&amp;a&quot;te&lt;b&gt;+/=%\""));
  // The raw "<b>+/" must be absent, so the state is never emitted as markup.
  EXPECT_FALSE(page.body.contains("<b>+/"));

  // The page's button for Ann: her Google sub.
  Params form = request();
  // The choice is added to the original request's fields, so one POST carries both the request and
  // the chosen account.
  form << qMakePair(QString("account"), QString("g-ann"));
  QUrlQuery query = redirected(post(form));
  // FullyDecoded undoes the percent-encoding, so the value can be compared with the raw state and
  // its spaces and specials.
  EXPECT_EQ(query.queryItemValue("state", QUrl::FullyDecoded), state);
  EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), "openid email profile");
  // The code is redeemed at the token endpoint, and the ID token names the account chosen on the
  // page.
  QJsonValue claims = exchange(query.queryItemValue("code", QUrl::FullyDecoded));
  EXPECT_EQ(claims["sub"].toString(), "g-ann");
  EXPECT_EQ(claims["email"].toString(), "ann@example.org");
}

// The "another" action signs in an address typed on the page instead of a listed account.
TEST_F(AuthorizationTest, AnotherAddressIsOneAccountAndCancelIsAccessDenied) {
  Params form = request();
  form << qMakePair(QString("action"), QString("another"))
       << qMakePair(QString("email"), QString("Cy@Example.org"))
       << qMakePair(QString("name"), QString("Cy"));
  // Two separate sign-ins with the same email and name.
  QJsonValue first = exchange(redirected(post(form)).queryItemValue("code", QUrl::FullyDecoded));
  QJsonValue second = exchange(redirected(post(form)).queryItemValue("code", QUrl::FullyDecoded));
  // The email comes back with the case it was typed in.
  EXPECT_EQ(first["email"].toString(), "Cy@Example.org");
  EXPECT_FALSE(first["sub"].toString().isEmpty());
  // Both sign-ins share one sub, so the address maps to a single account rather than a new one
  // each time.
  EXPECT_EQ(first["sub"], second["sub"]);

  Params cancel = request();
  cancel << qMakePair(QString("action"), QString("cancel"));
  QUrlQuery query = redirected(post(cancel));
  // Cancel redirects with error=access_denied, keeps the state and carries no code.
  EXPECT_EQ(query.queryItemValue("error"), "access_denied");
  EXPECT_EQ(query.queryItemValue("state", QUrl::FullyDecoded), state);
  EXPECT_FALSE(query.hasQueryItem("code"));

  Params nobody = request();
  nobody << qMakePair(QString("account"), QString("g-unknown"));
  // A sub the emulator does not know is answered with 400, not with a redirect.
  EXPECT_EQ(post(nobody).status, 400);
}

TEST_F(AuthorizationTest, ChosenConsentRedirectsWithoutThePageUntilReset) {
  // Presets the outcome: later GETs skip the chooser and redirect at once with a code for this
  // account.
  emulator.chooseGoogleAccount({"g-dee", "dee@example.org", "Dee"});
  QUrlQuery query = redirected(get(request()));
  EXPECT_EQ(exchange(query.queryItemValue("code", QUrl::FullyDecoded))["sub"].toString(), "g-dee");

  // Switches the preset to a refusal, which redirects with access_denied.
  emulator.declineGoogleConsent();
  EXPECT_EQ(redirected(get(request())).queryItemValue("error"), "access_denied");

  // reset clears the preset, so the chooser page (200) is shown again.
  emulator.reset();
  EXPECT_EQ(get(request()).status, 200);
}

// Faults in the client or the redirect_uri are answered with an error page and no Location. Once
// both are valid, other faults are sent to the redirect as an error parameter.
TEST_F(AuthorizationTest, RequestsThatMustNotRedirectGetAnErrorPageOthersRedirectTheError) {
  struct Case {
    const char* what;
    Params params;
    int status;         // of the page; 302 for an error redirect
    const char* error;  // on the page, or in the redirect
  };
  // request() already holds a state, so this adds a second one, and the repeated field is refused.
  Params twice = request();
  twice << qMakePair(QString("state"), QString("again"));
  const Case cases[] = {
      {"unknown client", request("client_id", "9-x.apps.googleusercontent.com"), 401,
       "invalid_client"},
      {"no client", request("client_id", QString()), 400, "invalid_request"},
      {"web client with a loopback address", request("client_id", CloudEmulator::kWebClientId), 400,
       "redirect_uri_mismatch"},
      {"no redirect", request("redirect_uri", QString()), 400, "invalid_request"},
      {"remote redirect", request("redirect_uri", "https://example.org/cb"), 400,
       "redirect_uri_mismatch"},
      {"user info before another host",
       request("redirect_uri", "http://127.0.0.1:80@example.org/cb"), 400, "redirect_uri_mismatch"},
      {"loopback-looking host", request("redirect_uri", "http://127.0.0.1.example.org/cb"), 400,
       "redirect_uri_mismatch"},
      {"fragment", request("redirect_uri", "http://127.0.0.1:8/cb#x"), 400,
       "redirect_uri_mismatch"},
      {"state twice", twice, 400, "invalid_request"},
      {"implicit flow", request("response_type", "token"), 302, "unsupported_response_type"},
      {"no scope", request("scope", QString()), 302, "invalid_request"},
      {"unknown challenge method", request("code_challenge_method", "S512"), 302,
       "invalid_request"},
  };
  for (const Case& c : cases) {
    Page reply = get(c.params);
    EXPECT_EQ(reply.status, c.status) << c.what;
    // redirected() also checks that the error goes to kRedirect and nowhere else.
    if (c.status == 302) {
      EXPECT_EQ(redirected(reply).queryItemValue("error"), c.error) << c.what;
    } else {
      // An error page must not carry a Location, so a bad redirect_uri is never followed.
      EXPECT_TRUE(reply.location.isEmpty()) << c.what;
      EXPECT_TRUE(reply.body.contains(c.error)) << c.what << ": " << reply.body.toStdString();
    }
  }
  // The consent chosen beforehand does not lift the checks.
  emulator.chooseGoogleAccount({"g-dee"});
  // Even with an account preset, a remote redirect still gets the 400 page.
  EXPECT_EQ(get(request("redirect_uri", "https://example.org/cb")).status, 400);
}

}  // namespace
}  // namespace quillet::test
