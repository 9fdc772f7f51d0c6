// The emulated Google token endpoint: the code exchange with PKCE and its
// error replies.

#include "tests/tools/cloud-emulator/emulator_fixture.h"

namespace quillet::test {
namespace {

// RFC 7636, appendix B.
constexpr char kVerifier[] = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// The tests that succeed rely on the emulator accepting kVerifier for a code minted with
// kChallenge.
constexpr char kChallenge[] = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// Must be the same loopback URI at minting and at exchange; the "other redirect" case changes only
// this field.
constexpr char kRedirect[] = "http://127.0.0.1:53123/oauth/callback";

class OAuthTest : public EmulatorTest {
 protected:
  using Form = Fields;
  // The form the desktop sign-in sends, with a field replaced (a null value
  // leaves it out).
  Form form(const QString& code, const QString& name = {}, const QString& value = {}) {
    // With the default empty name no field matches, so form(c) is the desktop request unchanged.
    return withField(tokenForm(code, kVerifier, kRedirect), name, value);
  }
  Reply exchange(const Form& fields) { return postToTokenEndpoint(fields); }
  QString code(const QString& challenge = kChallenge, const QString& clientId = {}) {
    // An empty challenge mints a code without PKCE, as plainCode below shows.
    return emulator.mintAuthorizationCode(jo, kRedirect, challenge, clientId);
  }
  GoogleTestAccount jo{"g-jo", "jo@example.org", "Jo"};
};

TEST_F(OAuthTest, CodeWithItsVerifierGivesAGoogleIdTokenForSignIn) {
  Reply reply = exchange(form(code()));
  ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
  EXPECT_EQ(reply.json()["token_type"].toString(), "Bearer");
  EXPECT_FALSE(reply.json()["access_token"].toString().isEmpty());
  QString idToken = reply.json()["id_token"].toString();
  ASSERT_FALSE(idToken.isEmpty());
  // The ID token names the client and the account, and signs in.
  QJsonValue claims = Reply{
      200,
      QByteArray::fromBase64(idToken.split('.')[1].toLatin1(), QByteArray::Base64UrlEncoding),
      {},
      {}}.json();
  EXPECT_EQ(claims["aud"].toString(), CloudEmulator::kClientId);
  EXPECT_EQ(claims["sub"].toString(), "g-jo");
  EXPECT_EQ(claims["email"].toString(), "jo@example.org");
  // Passes the Google ID token to the emulated accounts:signInWithIdp, which links it to the
  // Google subject g-jo.
  QString postBody = "id_token=" + idToken + "&providerId=google.com";
  QJsonObject signIn{
      {"requestUri", "http://localhost"}, {"postBody", postBody}, {"returnSecureToken", true}};
  Reply firebase = emulator.request(
      "POST", "/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp?key=" + emulator.apiKey(),
      json(signIn));
  EXPECT_EQ(firebase.status, 200);
  EXPECT_EQ(firebase.json()["federatedId"].toString(), "https://accounts.google.com/g-jo");
}

TEST_F(OAuthTest, ExchangeErrorsAreGooglesReplies) {
  QString plainCode = code(QString());  // minted without PKCE
  QString webCode = code(kChallenge, CloudEmulator::kWebClientId);
  struct Case {
    const char* what;
    Form fields;
    int status;
    const char* error;
    const char* description;  // when it matters
  };
  const Case cases[] = {
      {"no verifier", form(code(), "code_verifier", QString()), 400, "invalid_grant",
       "Missing code verifier."},
      {"wrong verifier", form(code(), "code_verifier", QString(43, 'a')), 400, "invalid_grant",
       nullptr},
      {"short verifier", form(code(), "code_verifier", "abc"), 400, "invalid_grant", nullptr},
      {"verifier not needed", form(plainCode), 400, "invalid_grant",
       "code_verifier or verifier is not needed."},
      {"unknown code", form("4/unknown"), 400, "invalid_grant", nullptr},
      {"other redirect", form(code(), "redirect_uri", "http://127.0.0.1:1/oauth/callback"), 400,
       "invalid_grant", nullptr},
      {"wrong secret", form(code(), "client_secret", "nope"), 401, "invalid_client", nullptr},
      {"unknown client", form(code(), "client_id", "9-unknown.apps.googleusercontent.com"), 401,
       "invalid_client", nullptr},
      {"web client, loopback redirect",
       Form{{"client_id", CloudEmulator::kWebClientId},
            {"client_secret", CloudEmulator::kWebClientSecret},
            {"code", webCode},
            {"code_verifier", kVerifier},
            {"grant_type", "authorization_code"},
            {"redirect_uri", kRedirect}},
       401, "unauthorized_client", nullptr},
      {"no secret", form(code(), "client_secret", QString()), 400, "invalid_request", nullptr},
      {"no code", form({}, "code", QString()), 400, "invalid_request", nullptr},
      {"no grant type", form(code(), "grant_type", QString()), 400, "invalid_request", nullptr},
      {"other grant type", form(code(), "grant_type", "refresh_token"), 400,
       "unsupported_grant_type", nullptr},
      {"field twice", form(code()) << qMakePair(QString("code"), QString("4/other")), 400,
       "invalid_request", nullptr},
  };
  for (const Case& c : cases) {
    Reply reply = exchange(c.fields);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.json()["error"].toString(), c.error)
        << c.what << ": " << reply.body.toStdString();
    // A null description means only the status and error code are checked.
    if (c.description)
      EXPECT_EQ(reply.json()["error_description"].toString(), c.description) << c.what;
  }
}

TEST_F(OAuthTest, CodeIsUsableOnceAndOnlyByItsClient) {
  QString once = code();
  // A failed attempt with the wrong verifier does not use the code up.
  EXPECT_EQ(exchange(form(once, "code_verifier", QString(43, 'b'))).status, 400);
  EXPECT_EQ(exchange(form(once)).status, 200);
  Reply again = exchange(form(once));
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.json()["error"].toString(), "invalid_grant");

  // Another known client cannot redeem the desktop client's code.
  QString desktopCode = code();
  Form asWeb = form(desktopCode, "client_id", CloudEmulator::kWebClientId);
  // tokenForm puts client_secret at index 1 and redirect_uri at index 5, so this is a complete web
  // client request for a desktop code.
  asWeb[1].second = CloudEmulator::kWebClientSecret;
  asWeb[5].second = "https://example.org/callback";
  Reply stolen = exchange(asWeb);
  EXPECT_EQ(stolen.json()["error"].toString(), "invalid_grant");
  // The refused attempt does not use up the code for its own client.
  EXPECT_EQ(exchange(form(desktopCode)).status, 200);
}

}  // namespace
}  // namespace quillet::test
