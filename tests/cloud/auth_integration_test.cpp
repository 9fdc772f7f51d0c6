// Authentication against the local emulator over real sockets.
#include "tests/cloud/kit_fixture.h"
#include "tests/cloud/private_keyring.h"

namespace quillet::cloud::test {
namespace {

using Users = std::vector<std::optional<User>>;

class AuthTest : public KitTest {};

TEST_F(AuthTest, SignsInWithAGoogleCredentialAndReportsEveryChange) {
  startKit();
  Users seen;
  auto subscription = app()->auth().userChanges().listen(
      [&](const std::optional<User>& user) { seen.push_back(user); });
  ASSERT_EQ(seen, Users{std::nullopt});  // at once, before anything happened

  const User user = signIn(QStringLiteral("g-100"), QStringLiteral("ann@example.com"));
  EXPECT_FALSE(user.uid.isEmpty());
  EXPECT_EQ(user.email, "ann@example.com");
  EXPECT_EQ(user.displayName, "User g-100");
  ASSERT_EQ(user.providerData.size(), 1);
  EXPECT_EQ(user.providerData[0].providerId, "google.com");
  EXPECT_EQ(user.providerData[0].uid, "g-100");
  EXPECT_EQ(user.providerData[0].email, "ann@example.com");
  EXPECT_EQ(app()->auth().currentUser(), user);
  const QString token = quillet::waitFor(app()->auth().idToken());
  EXPECT_FALSE(token.isEmpty());
  EXPECT_FALSE(quillet::waitFor(app()->auth().idToken(true)).isEmpty());

  const User other = signIn(QStringLiteral("g-200"));
  EXPECT_NE(other.uid, user.uid);
  app()->auth().signOut();
  EXPECT_EQ(app()->auth().currentUser(), std::nullopt);
  EXPECT_EQ(seen, (Users{std::nullopt, user, other, std::nullopt}));
  EXPECT_EQ(failureCode(app()->auth().idToken()), "no-current-user");
  EXPECT_EQ(failureCode(app()->auth().linkWithCredential({token, {}})), "no-current-user");
}

TEST_F(AuthTest, RefusesCredentialsTheServiceDoesNotAccept) {
  startKit();
  EXPECT_EQ(
      failureCode(app()->auth().signInWithCredential({QStringLiteral("not-a-google-token"), {}})),
      "invalid-credential");
  // A token for an OAuth client the project does not know is refused too.
  const QString foreign =
      emulator_->mintGoogleIdToken(quillet::test::GoogleTestAccount(QStringLiteral("g-1")),
                                   QStringLiteral("someone-else.apps.example"));
  EXPECT_EQ(failureCode(app()->auth().signInWithCredential({foreign, {}})), "invalid-credential");
  EXPECT_EQ(app()->auth().currentUser(), std::nullopt);
}

TEST_F(AuthTest, LinkingRefusesAGoogleAccountOfAnotherUserAndAnAddressInUse) {
  startKit();
  const User me = signIn(QStringLiteral("g-me"));
  // Another user signed in with this Google account already.
  emulator_->signInWithGoogle(quillet::test::GoogleTestAccount(
      QStringLiteral("g-taken"), QStringLiteral("taken@example.com")));
  const QString taken = emulator_->mintGoogleIdToken(quillet::test::GoogleTestAccount(
      QStringLiteral("g-taken"), QStringLiteral("taken@example.com")));
  EXPECT_EQ(failureCode(app()->auth().linkWithCredential({taken, {}})),
            "credential-already-in-use");
  // Another user has this Google account's address.
  emulator_->createAccount(QStringLiteral("shared@example.com"));
  const QString sameAddress = emulator_->mintGoogleIdToken(quillet::test::GoogleTestAccount(
      QStringLiteral("g-new"), QStringLiteral("shared@example.com")));
  EXPECT_EQ(failureCode(app()->auth().linkWithCredential({sameAddress, {}})),
            "email-already-in-use");
  // An account holds one Google identity.
  const QString another = emulator_->mintGoogleIdToken(quillet::test::GoogleTestAccount(
      QStringLiteral("g-another"), QStringLiteral("another@example.com")));
  EXPECT_EQ(failureCode(app()->auth().linkWithCredential({another, {}})),
            "provider-already-linked");
  // Refusals leave the session as it was.
  EXPECT_EQ(app()->auth().currentUser(), me);
  EXPECT_FALSE(quillet::waitFor(app()->auth().idToken(true)).isEmpty());

  // Linking the identity the user has already succeeds: same user, fresh
  // session, one more user change.
  Users seen;
  auto subscription = app()->auth().userChanges().listen(
      [&](const std::optional<User>& user) { seen.push_back(user); });
  const QString mine = emulator_->mintGoogleIdToken(quillet::test::GoogleTestAccount(
      QStringLiteral("g-me"), QStringLiteral("g-me@example.com"), QStringLiteral("User g-me")));
  EXPECT_EQ(quillet::waitFor(app()->auth().linkWithCredential({mine, {}})), me);
  EXPECT_EQ(seen, (Users{me, me}));
}

TEST_F(AuthTest, ARevokedSessionEndsAtItsNextRefresh) {
  startKit();
  const User user = signIn(QStringLiteral("g-revoked"));
  emulator_->revokeTokens(user.uid);
  EXPECT_EQ(failureCode(app()->auth().idToken(true)), "user-token-expired");
  EXPECT_EQ(app()->auth().currentUser(), std::nullopt);
}

TEST_F(AuthTest, WithAKeyringTheSessionSurvivesARestartOfTheKit) {
  PrivateSessionBus bus(true);
  ASSERT_TRUE(bus.failure().isEmpty()) << bus.failure().toStdString();
  startKit();
  const User user = signIn(QStringLiteral("g-kept"));
  stopKit();

  startKit();
  EXPECT_EQ(app()->auth().currentUser(), user);
  // The kept refresh token works: the restored session gets ID tokens.
  EXPECT_FALSE(quillet::waitFor(app()->auth().idToken()).isEmpty());
  app()->auth().signOut();
  stopKit();

  startKit();
  EXPECT_EQ(app()->auth().currentUser(), std::nullopt);
}

TEST_F(AuthTest, WithoutAKeyringTheSessionIsNotKeptAndNothingIsWritten) {
  PrivateSessionBus bus(false);
  ASSERT_TRUE(bus.failure().isEmpty()) << bus.failure().toStdString();
  startKit(true);
  const User user = signIn(QStringLiteral("g-not-kept"));
  quillet::waitFor(
      ref(QStringLiteral("users/") + user.uid + QStringLiteral("/latest/a")).set(QCborValue(1)));
  const QString idToken = quillet::waitFor(app()->auth().idToken());
  stopKit();

  startKit();
  EXPECT_EQ(app()->auth().currentUser(), std::nullopt);
  // No token of the session is in any file of the home folder (the kept
  // session would be a JSON text with a "refreshToken").
  EXPECT_FALSE(anyFileContains(home_.path(), idToken.toUtf8()));
  EXPECT_FALSE(anyFileContains(home_.path(), "refreshToken"));
}

}  // namespace
}  // namespace quillet::cloud::test
