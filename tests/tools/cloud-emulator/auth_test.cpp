// The emulated authentication service over real sockets: Google sign-in,
// linking and its refusals, lookup, refresh, revocation and expiry.
#include <QJsonArray>
#include <QThread>

#include "tests/tools/cloud-emulator/emulator_fixture.h"

namespace quillet::test {
namespace {

// How a test calls accounts:signInWithIdp, where it differs from a plain
// sign-in with a Google token.
struct IdpCall {
  // When non-empty, the call links Google to this Firebase user instead of signing in.
  QString idToken;  // the user's Firebase token for a link
  // False makes a link refusal a 400 error instead of a 200 that carries the credential.
  bool returnIdpCredential = true;
  // When set, it replaces the whole form, and the googleToken argument is ignored.
  QString postBody;  // instead of the Google token's
  QString apiKey;    // instead of the emulator's
  // Without requestUri the service refuses with MISSING_REQUEST_URI.
  bool withRequestUri = true;
};

class AuthTest : public EmulatorTest {
 protected:
  // Builds the JSON body for accounts:signInWithIdp, adding requestUri and idToken only as the
  // call asks.
  Reply signInWithIdp(const QString& googleToken, const IdpCall& call = IdpCall()) {
    QJsonObject body{
        {"postBody", call.postBody.isEmpty() ? "id_token=" + googleToken + "&providerId=google.com"
                                             : call.postBody},
        {"returnSecureToken", true},
        {"returnIdpCredential", call.returnIdpCredential}};
    if (call.withRequestUri) body["requestUri"] = "http://localhost";
    if (!call.idToken.isEmpty()) body["idToken"] = call.idToken;
    return identity("signInWithIdp", body, call.apiKey);
  }
  Reply identity(const QString& method, const QJsonObject& body, const QString& apiKey = {}) {
    QString key = apiKey.isEmpty() ? emulator.apiKey() : apiKey;
    return emulator.request("POST",
                            "/identitytoolkit.googleapis.com/v1/accounts:" + method + "?key=" + key,
                            json(body));
  }
  // The form is sent as given; the JSON case passes "application/json" as the type.
  Reply refresh(const QByteArray& form,
                const QByteArray& type = "application/x-www-form-urlencoded") {
    return emulator.request("POST", "/securetoken.googleapis.com/v1/token?key=" + emulator.apiKey(),
                            form, {{"Content-Type", type}});
  }
  // Gives an empty string when the reply has no error.message, because indexing an undefined
  // QJsonValue yields undefined.
  static QString errorOf(const Reply& reply) { return reply.json()["error"]["message"].toString(); }
};

TEST_F(AuthTest, GoogleSignInMakesAnAccountOnceAndSignsItInAgain) {
  GoogleTestAccount dana{"g-dana", "Dana@Example.org", "Dana"};
  dana.picture = "https://example.org/dana.png";
  QString googleToken = emulator.mintGoogleIdToken(dana);
  Reply first = signInWithIdp(googleToken);
  ASSERT_EQ(first.status, 200) << first.body.toStdString();
  QJsonValue reply = first.json();
  EXPECT_EQ(reply["kind"].toString(), "identitytoolkit#VerifyAssertionResponse");
  EXPECT_EQ(reply["providerId"].toString(), "google.com");
  EXPECT_EQ(reply["federatedId"].toString(), "https://accounts.google.com/g-dana");
  EXPECT_EQ(reply["email"].toString(), "Dana@Example.org");
  EXPECT_EQ(reply["displayName"].toString(), "Dana");
  EXPECT_EQ(reply["photoUrl"].toString(), dana.picture);
  // 3600 is the default token lifetime, given as a string.
  EXPECT_EQ(reply["expiresIn"].toString(), "3600");
  EXPECT_EQ(reply["oauthIdToken"].toString(), googleToken);
  EXPECT_TRUE(reply["isNewUser"].toBool());
  // Every localId the emulator makes here has 28 characters.
  EXPECT_EQ(reply["localId"].toString().size(), 28);
  EXPECT_FALSE(reply["idToken"].toString().isEmpty());
  EXPECT_FALSE(reply["refreshToken"].toString().isEmpty());

  // A newly minted token for the same sub finds the account made above instead of making another.
  Reply again = signInWithIdp(emulator.mintGoogleIdToken(dana));
  EXPECT_EQ(again.json()["localId"], reply["localId"]);
  EXPECT_FALSE(again.json()["isNewUser"].toBool());

  Reply lookup = identity("lookup", QJsonObject{{"idToken", again.json()["idToken"]}});
  ASSERT_EQ(lookup.status, 200);
  QJsonValue user = lookup.json()["users"][0];
  EXPECT_EQ(user["localId"], reply["localId"]);
  EXPECT_EQ(user["email"].toString(), "dana@example.org");  // addresses are kept in lower case
  EXPECT_TRUE(user["emailVerified"].toBool());
  EXPECT_EQ(user["providerUserInfo"][0]["providerId"].toString(), "google.com");
  EXPECT_EQ(user["providerUserInfo"][0]["rawId"].toString(), "g-dana");
}

TEST_F(AuthTest, RefreshGivesAFreshIdTokenForTheSameUser) {
  // A refresh keeps the refresh token and returns the ID token twice, as access_token and as
  // id_token.
  Reply form = refresh("grant_type=refresh_token&refresh_token=" + ann.refreshToken.toLatin1());
  ASSERT_EQ(form.status, 200) << form.body.toStdString();
  EXPECT_EQ(form.json()["user_id"].toString(), ann.uid);
  EXPECT_EQ(form.json()["refresh_token"].toString(), ann.refreshToken);
  EXPECT_EQ(form.json()["expires_in"].toString(), "3600");
  EXPECT_EQ(form.json()["token_type"].toString(), "Bearer");
  EXPECT_EQ(form.json()["access_token"], form.json()["id_token"]);
  QString fresh = form.json()["id_token"].toString();
  // The database accepts the refreshed token.
  EXPECT_EQ(emulator.request("GET", db("users/" + ann.uid, fresh)).status, 200);

  Reply asJson = refresh(
      json(QJsonObject{{"grant_type", "refresh_token"}, {"refresh_token", ann.refreshToken}}),
      "application/json");
  EXPECT_EQ(asJson.status, 200);

  struct Case {
    QByteArray form;
    const char* error;
  };
  // Each refusal is a 400 whose code appears both in error.message and in error.errors[0].message.
  for (const Case& c :
       {Case{"grant_type=password&refresh_token=x", "INVALID_GRANT_TYPE"},
        Case{"grant_type=refresh_token", "MISSING_REFRESH_TOKEN"},
        Case{"grant_type=refresh_token&refresh_token=unknown", "INVALID_REFRESH_TOKEN"}}) {
    Reply reply = refresh(c.form);
    EXPECT_EQ(reply.status, 400) << c.form.toStdString();
    EXPECT_EQ(errorOf(reply), c.error);
    EXPECT_EQ(reply.json()["error"]["errors"][0]["message"].toString(), c.error);
  }
}

TEST_F(AuthTest, LinkingAddsGoogleToTheSignedInUser) {
  // Erin has a display name but no address and no provider, so linking must fill in only the
  // missing address.
  CloudEmulator::Account erin = emulator.createAccount({}, "Erin");
  Reply linked = signInWithIdp(emulator.mintGoogleIdToken({"g-erin", "erin@example.org", "Erin G"}),
                               {.idToken = erin.idToken});
  ASSERT_EQ(linked.status, 200) << linked.body.toStdString();
  EXPECT_EQ(linked.json()["localId"].toString(), erin.uid);
  EXPECT_FALSE(linked.json()["isNewUser"].toBool());
  QString idToken = linked.json()["idToken"].toString();
  QJsonValue user = identity("lookup", QJsonObject{{"idToken", idToken}}).json()["users"][0];
  EXPECT_EQ(user["providerUserInfo"][0]["rawId"].toString(), "g-erin");
  EXPECT_EQ(user["email"].toString(), "erin@example.org");  // it had none
  EXPECT_EQ(user["displayName"].toString(), "Erin");        // it had one

  // Signing in with that Google account now reaches the same user.
  EXPECT_EQ(signInWithIdp(emulator.mintGoogleIdToken({"g-erin"})).json()["localId"].toString(),
            erin.uid);
}

TEST_F(AuthTest, LinkRefusalsAreRepliesWithTheCredentialWhenAskedFor) {
  CloudEmulator::Account frank = emulator.createAccount("frank@example.org");
  struct Case {
    const char* what;
    GoogleTestAccount google;
    const char* error;
  };
  const Case cases[] = {
      // Ann's Google account already belongs to Ann.
      {"linked elsewhere", {"g-ann", "ann@example.org"}, "FEDERATED_USER_ID_ALREADY_LINKED"},
      // A new Google account whose address is Bob's.
      {"address taken", {"g-bob-2", "BOB@example.org"}, "EMAIL_EXISTS"},
  };
  for (const Case& c : cases) {
    QString googleToken = emulator.mintGoogleIdToken(c.google);
    // With the credential asked for, a refusal is a 200 carrying errorMessage and the Google
    // token, but no Firebase idToken.
    Reply withCredential = signInWithIdp(googleToken, {.idToken = frank.idToken});
    EXPECT_EQ(withCredential.status, 200) << c.what;
    EXPECT_EQ(withCredential.json()["errorMessage"].toString(), c.error) << c.what;
    EXPECT_EQ(withCredential.json()["oauthIdToken"].toString(), googleToken) << c.what;
    EXPECT_TRUE(withCredential.json()["idToken"].isUndefined()) << c.what;

    // Without it, the same refusal is a plain 400 error.
    Reply plain =
        signInWithIdp(googleToken, {.idToken = frank.idToken, .returnIdpCredential = false});
    EXPECT_EQ(plain.status, 400) << c.what;
    EXPECT_EQ(errorOf(plain), c.error) << c.what;
  }
  // Neither refusal linked anything: Frank still has no provider.
  QJsonValue user = identity("lookup", QJsonObject{{"idToken", frank.idToken}}).json()["users"][0];
  EXPECT_TRUE(user["providerUserInfo"].toArray().isEmpty());

  // The switch the app then makes: signing in with the same credential.
  Reply switched = signInWithIdp(emulator.mintGoogleIdToken({"g-ann", "ann@example.org"}));
  EXPECT_EQ(switched.json()["localId"].toString(), ann.uid);
}

TEST_F(AuthTest, SignInWithAnAddressOfAnotherAccountNeedsConfirmation) {
  emulator.createAccount("gina@example.org");
  // Gina's address belongs to a provider-less account, so the service asks for confirmation and
  // signs no one in.
  Reply reply = signInWithIdp(emulator.mintGoogleIdToken({"g-gina", "gina@example.org"}));
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.json()["needConfirmation"].toBool());
  EXPECT_TRUE(reply.json()["idToken"].isUndefined());
  EXPECT_TRUE(reply.json()["localId"].isUndefined());
}

TEST_F(AuthTest, OnlyGoogleTokensOfTheEmulatorForItsClientsAreAccepted) {
  QString good = emulator.mintGoogleIdToken({"g-hal"});
  // Changes the third character after the last dot: 'A' becomes 'B' and anything else becomes 'A',
  // so the token always differs from the good one.
  QString tampered = good;
  tampered[tampered.lastIndexOf('.') + 3] =
      tampered[tampered.lastIndexOf('.') + 3] == 'A' ? 'B' : 'A';
  struct Case {
    const char* what;
    QString googleToken;
    IdpCall call;
    const char* error;  // start of the message
  };
  // Most cases match only the start of the message, which may carry details; the audience case
  // checks the longer text.
  const Case cases[] = {
      {"other audience",
       emulator.mintGoogleIdToken({"g-hal"}, "12-other.apps.googleusercontent.com"),
       {},
       "INVALID_IDP_RESPONSE : Invalid Idp Response: the Google id_token is not allowed"},
      {"tampered", tampered, {}, "INVALID_IDP_RESPONSE"},
      {"a Firebase token", ann.idToken, {}, "INVALID_IDP_RESPONSE"},
      {"not a token", "abc.def.ghi", {}, "INVALID_IDP_RESPONSE"},
      {"access token only",
       {},
       {.postBody = "access_token=ya29.x&providerId=google.com"},
       "INVALID_IDP_RESPONSE"},
      {"other provider",
       good,
       {.postBody = "id_token=" + good + "&providerId=facebook.com"},
       "INVALID_PROVIDER_ID"},
      {"no request URI", good, {.withRequestUri = false}, "MISSING_REQUEST_URI"},
      {"bad link token", good, {.idToken = "not-a-token"}, "INVALID_ID_TOKEN"},
  };
  for (const Case& c : cases) {
    Reply reply = signInWithIdp(c.googleToken, c.call);
    EXPECT_EQ(reply.status, 400) << c.what;
    EXPECT_TRUE(errorOf(reply).startsWith(c.error)) << c.what << ": " << reply.body.toStdString();
  }
  // A wrong API key is refused before the token is looked at.
  Reply wrongKey = signInWithIdp(good, {.apiKey = "wrong-key"});
  EXPECT_EQ(wrongKey.status, 400);
  EXPECT_EQ(errorOf(wrongKey), "API key not valid. Please pass a valid API key.");
  // The unchanged token still signs in, so each refusal above came from what that case altered.
  EXPECT_EQ(signInWithIdp(good).status, 200);
}

TEST_F(AuthTest, RevocationEndsEveryTokenOfTheUser) {
  // After revocation, the database answers 401 and both lookup and refresh report TOKEN_EXPIRED.
  emulator.revokeTokens(ann.uid);
  Reply database = emulator.request("GET", db("users/" + ann.uid, ann.idToken));
  EXPECT_EQ(database.status, 401);
  EXPECT_EQ(database.json()["error"].toString(), "Auth token has been revoked");
  EXPECT_EQ(errorOf(identity("lookup", QJsonObject{{"idToken", ann.idToken}})), "TOKEN_EXPIRED");
  EXPECT_EQ(
      errorOf(refresh("grant_type=refresh_token&refresh_token=" + ann.refreshToken.toLatin1())),
      "TOKEN_EXPIRED");
  // Bob is not touched; Ann signs in again.
  EXPECT_EQ(emulator.request("GET", db("users/" + bob.uid, bob.idToken)).status, 200);
  // A new Google sign-in reaches the same uid and gets a working token.
  CloudEmulator::Account again = emulator.signInWithGoogle({"g-ann"});
  EXPECT_EQ(again.uid, ann.uid);
  EXPECT_EQ(emulator.request("GET", db("users/" + ann.uid, again.idToken)).status, 200);
}

TEST_F(AuthTest, ExpiredIdTokensAreRefusedUntilRefreshed) {
  // Set before the sign-in, so Ivy's token lasts one second.
  emulator.setTokenLifetime(1);
  CloudEmulator::Account ivy = emulator.signInWithGoogle({"g-ivy"});
  QString target = db("users/" + ivy.uid, ivy.idToken);
  // Waits for the second to pass; how long it takes is not what is tested.
  Reply reply;
  // Polls at most 600 times, 50 ms apart (about 30 s), and stops at the first reply that is not
  // 200.
  for (int i = 0; i < 600 && (reply = emulator.request("GET", target)).status == 200; ++i)
    QThread::msleep(50);
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(reply.json()["error"].toString(), "Auth token is expired");
  // Storage refuses the same expired token given as a Firebase Authorization header.
  Reply storage = emulator.request(
      "GET", "/v0/b/" + emulator.storageBucket() + "/o?prefix=users/" + ivy.uid + "/", {},
      {{"Authorization", QByteArray("Firebase " + ivy.idToken.toLatin1())}});
  EXPECT_EQ(storage.status, 401);
  // An expired token gives INVALID_ID_TOKEN in lookup, where a revoked one gives TOKEN_EXPIRED.
  EXPECT_EQ(errorOf(identity("lookup", QJsonObject{{"idToken", ivy.idToken}})), "INVALID_ID_TOKEN");

  // Restored before the refresh, so the new token lasts 3600 s; the refresh token still works
  // after the ID token has expired.
  emulator.setTokenLifetime(3600);
  Reply refreshed =
      refresh("grant_type=refresh_token&refresh_token=" + ivy.refreshToken.toLatin1());
  EXPECT_EQ(refreshed.json()["expires_in"].toString(), "3600");
  EXPECT_EQ(emulator.request("GET", db("users/" + ivy.uid, refreshed.json()["id_token"].toString()))
                .status,
            200);
}

}  // namespace
}  // namespace quillet::test
