// The kit without a server: an installation without cloud settings, and the
// checks every call makes before it goes out.
#include "cloud/app.h"

#include <gtest/gtest.h>

#include "cloud/auth.h"
#include "cloud/database.h"
#include "cloud/database_client.h"
#include "cloud/errors.h"
#include "cloud/storage.h"
#include "core/wait.h"
#include "tests/cloud/test_util.h"
#include "tests/support/temp_env.h"

namespace quillet::cloud {
namespace {

using test::failureCode;

// TearDown deletes the default App, so the next test's initializeApp does not fail with
// duplicate-app.
class AppTest : public testing::Test {
 protected:
  void TearDown() override { App::deleteDefaultAppForTesting(); }
  quillet::test::TempHome home_;
};

TEST_F(AppTest, WithoutSettingsInitialisationSucceedsAndEveryCallFailsNotConfigured) {
  // Empty options still initialise and register the default app. isConfigured() is false, and
  // every call below that would reach the server fails with not-configured.
  App* app = quillet::waitFor(App::initializeApp(AppOptions{}));
  ASSERT_EQ(App::defaultApp(), app);
  EXPECT_FALSE(app->options().isConfigured());

  Auth& auth = app->auth();
  EXPECT_EQ(auth.currentUser(), std::nullopt);
  std::vector<std::optional<User>> users;
  auto subscription =
      auth.userChanges().listen([&](const std::optional<User>& user) { users.push_back(user); });
  // A new listener gets the current user, here none, at once.
  EXPECT_EQ(users, (std::vector<std::optional<User>>{std::nullopt}));
  EXPECT_EQ(failureCode(auth.signInWithCredential({QStringLiteral("google-token"), {}})),
            "not-configured");
  EXPECT_EQ(failureCode(auth.linkWithCredential({QStringLiteral("google-token"), {}})),
            "not-configured");
  EXPECT_EQ(failureCode(auth.idToken()), "not-configured");
  auth.signOut();

  Database& database = app->database();
  // Setting persistence and making references do not fail; only the operations report the code.
  database.setPersistenceEnabled(true);
  const DatabaseReference ref = database.ref(QStringLiteral("users/u1/latest"));
  EXPECT_EQ(failureCode(ref.get()), "not-configured");
  EXPECT_EQ(failureCode(ref.child(QStringLiteral("k")).set(QCborValue(1))), "not-configured");
  EXPECT_EQ(failureCode(ref.remove()), "not-configured");
  EXPECT_EQ(failureCode(
                ref.runTransaction([](const QCborValue&) { return TransactionDecision::abort(); })),
            "not-configured");
  // A query listener reports the failure through its error callback, which arrives later, so the
  // test waits until the code is set. The value callback must never run.
  QString listenerError;
  auto listener = ref.orderByChild(QStringLiteral("timestamp"))
                      .onChildAdded()
                      .listen([](const DataSnapshot&) { ADD_FAILURE() << "no child can be added"; },
                              [&](std::exception_ptr error) {
                                try {
                                  std::rethrow_exception(error);
                                } catch (const CloudError& e) {
                                  listenerError = e.code();
                                }
                              });
  EXPECT_TRUE(quillet::waitUntil([&] { return !listenerError.isEmpty(); }));
  EXPECT_EQ(listenerError, "not-configured");

  StorageReference object = app->storage().ref(QStringLiteral("users/u1/images/a"));
  EXPECT_EQ(failureCode(object.putData("bytes", {})), "not-configured");
  EXPECT_EQ(failureCode(object.getData(100)), "not-configured");
  EXPECT_EQ(failureCode(object.listAll()), "not-configured");
  EXPECT_EQ(failureCode(object.deleteObject()), "not-configured");
}

TEST_F(AppTest, ASecondDefaultAppIsRefusedAndABadCertificateFileFailsInitialisation) {
  quillet::waitFor(App::initializeApp(AppOptions{}));
  // Only one default app may exist. A second initializeApp fails with duplicate-app until the
  // first is deleted.
  EXPECT_EQ(failureCode(App::initializeApp(AppOptions{})), "duplicate-app");
  App::deleteDefaultAppForTesting();
  EXPECT_EQ(App::defaultApp(), nullptr);

  AppOptions options;
  options.apiKey = QStringLiteral("key");
  options.projectId = QStringLiteral("project");
  options.databaseURL = QStringLiteral("https://127.0.0.1:1");
  // A certificate file that does not exist fails initialisation with invalid-argument and leaves
  // no default app.
  options.extraCaCertificatesFile = home_.path() + QStringLiteral("/missing.pem");
  EXPECT_EQ(failureCode(App::initializeApp(options)), "invalid-argument");
  EXPECT_EQ(App::defaultApp(), nullptr);
}

TEST_F(AppTest, ReferencesNameTheirPathsAndUnsafeKeysNeverReachTheServer) {
  AppOptions options;
  options.apiKey = QStringLiteral("key");
  options.projectId = QStringLiteral("project");
  options.databaseURL = QStringLiteral("https://db.example.test/?ns=project");
  App* app = quillet::waitFor(App::initializeApp(options));
  const DatabaseReference root = app->database().ref();
  EXPECT_EQ(root.key(), "");
  // Leading, trailing and doubled slashes are dropped, so the path has no empty segments. toString
  // joins the path to the database host without the ns query.
  const DatabaseReference clip =
      root.child(QStringLiteral("/users//u1/latest/")).child(QStringLiteral("abc"));
  EXPECT_EQ(clip.path(), "users/u1/latest/abc");
  EXPECT_EQ(clip.key(), "abc");
  EXPECT_EQ(clip.toString(), "https://db.example.test/users/u1/latest/abc");

  // Dot, dollar, hash, brackets and control characters, DEL included, make a key fail with
  // invalid-argument.
  const char* badKeys[] = {"a.b",
                           "a$b",
                           "a#b",
                           "a[b",
                           "a]b",
                           "a\x01"
                           "b",
                           "a\x7f"
                           "b"};
  for (const char* key : badKeys)
    EXPECT_EQ(failureCode(root.child(QString::fromLatin1(key)).set(QCborValue(1))),
              "invalid-argument")
        << key;
  // A key of 769 characters is refused as well.
  EXPECT_EQ(failureCode(root.child(QString(769, QLatin1Char('k'))).get()), "invalid-argument");

  // What may stand in a key is sent percent-encoded, so it cannot change the URL.
  DatabaseClient client(nullptr, nullptr, options);
  // Each path segment is percent-encoded, including ?, & and =, and é as its UTF-8 bytes, while
  // the slashes between segments stay. .json is appended, then ns from the database URL, the auth
  // token and the extra parameters follow in that order.
  EXPECT_EQ(client
                .restUrl(QStringLiteral("users/u 1/a?b&c=d/é"), QStringLiteral("tok.en-_"),
                         {{QStringLiteral("print"), QStringLiteral("silent")}})
                .toString(QUrl::FullyEncoded),
            "https://db.example.test/users/u%201/a%3Fb%26c%3Dd/"
            "%C3%A9.json?ns=project&auth=tok.en-_&print=silent");
  // With no path and no token, the URL is the root .json and has no auth parameter.
  EXPECT_EQ(client.restUrl({}, {}).toString(QUrl::FullyEncoded),
            "https://db.example.test/.json?ns=project");
}

}  // namespace
}  // namespace quillet::cloud
