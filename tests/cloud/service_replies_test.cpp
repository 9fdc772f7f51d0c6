// The readers of the storage and authentication answers, on answers a
// misbehaving or hostile server could give.
#include <gtest/gtest.h>

#include "cloud/auth_replies.h"
#include "cloud/errors.h"
#include "cloud/json.h"
#include "cloud/storage_replies.h"
#include "tests/support/qt_printers.h"

namespace quillet::cloud {
namespace {

// The CloudError code a reader throws for the JSON text, "" when it reads it.
template <typename Reader>
QString refusal(Reader read, const char* json) {
  // Only CloudError is caught, so any other exception escapes refusal and fails the test.
  try {
    read(parseJson(json));
  } catch (const CloudError& error) {
    return error.code();
  }
  return {};
}

// The size may be a decimal string or a JSON number, and a missing size reads as 0. Negative
// values, unit suffixes, leading spaces and booleans are refused. So are a missing or non-string
// name and a top level that is not an object.
TEST(StorageRepliesTest, MetadataSizeIsACountOfBytesOrTheAnswerIsRefused) {
  const struct {
    const char* json;
    const char* refused;  // "" when read
    qint64 size;
  } cases[] = {
      {R"({"name":"a/b/c.webp","size":"1234"})", "", 1234},
      {R"({"name":"a","size":77})", "", 77},
      {R"({"name":"a"})", "", 0},
      {R"({"name":"a","size":"-5"})", "invalid-response", 0},
      {R"({"name":"a","size":"12kb"})", "invalid-response", 0},
      {R"({"name":"a","size":" 12"})", "invalid-response", 0},
      {R"({"name":"a","size":true})", "invalid-response", 0},
      {R"({"size":"3"})", "invalid-response", 0},
      {R"({"name":7})", "invalid-response", 0},
      {R"(["name"])", "invalid-response", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(readStorageMetadata, c.json), c.refused) << c.json;
    // The reader runs a second time only for the cases it accepts, since `*c.refused == 0` tests
    // for the empty code; only then is the size compared.
    if (*c.refused == 0) EXPECT_EQ(readStorageMetadata(parseJson(c.json)).size, c.size) << c.json;
  }
  const FullMetadata metadata = readStorageMetadata(parseJson(
      R"({"name":"users/u/img/x.webp","bucket":"b","contentType":"image/webp",
          "metadata":{"k":"v","n":"2"}})"));
  EXPECT_EQ(metadata.fullPath, "users/u/img/x.webp");
  // The name is the last segment of the full path: "users/u/img/x.webp" gives "x.webp".
  EXPECT_EQ(metadata.name, "x.webp");
  EXPECT_EQ(metadata.bucket, "b");
  EXPECT_EQ(metadata.customMetadata, (CustomMetadata{{"k", "v"}, {"n", "2"}}));
}

TEST(StorageRepliesTest, ListNamesEveryObjectAndFolderOrIsRefused) {
  const StorageListPage page = readStorageList(parseJson(
      R"({"prefixes":["img/a/","img/b//"],
          "items":[{"name":"img/x","bucket":"b"},{"name":"img/y"}],"nextPageToken":"t2"})"));
  EXPECT_EQ(page.items, (QStringList{"img/x", "img/y"}));
  // Trailing slashes are stripped from prefixes, even several of them: "img/b//" becomes "img/b".
  EXPECT_EQ(page.prefixes, (QStringList{"img/a", "img/b"}));
  EXPECT_EQ(page.nextPageToken, "t2");
  // An empty object is an empty page, not a refusal.
  EXPECT_EQ(readStorageList(parseJson("{}")).items, QStringList());

  // An entry that names nothing would stand for the bucket's root.
  for (const char* json :
       {R"({"items":[{"name":""}]})", R"({"items":[{}]})", R"({"items":["img/x"]})",
        R"({"items":"img/x"})", R"({"prefixes":["/"]})", R"({"prefixes":[3]})",
        R"({"nextPageToken":5})", R"("list")"})
    EXPECT_EQ(refusal(readStorageList, json), "invalid-response") << json;
}

TEST(AuthRepliesTest, TokenAnswers) {
  const TokenReply signIn = readSignInReply(
      parseJson(R"({"idToken":"id","refreshToken":"r","expiresIn":"1800","localId":"u"})"));
  EXPECT_EQ(signIn.idToken, "id");
  EXPECT_EQ(signIn.refreshToken, "r");
  // expiresIn arrives as a string of seconds and is read as a number.
  EXPECT_EQ(signIn.lifetimeSeconds, 1800);
  const TokenReply refreshed =
      readRefreshReply(parseJson(R"({"id_token":"id2","expires_in":"3600"})"));
  EXPECT_EQ(refreshed.idToken, "id2");
  // A refresh reply without refresh_token leaves refreshToken empty rather than being refused.
  EXPECT_EQ(refreshed.refreshToken, "");

  // A lifetime that is no sensible count of seconds is the usual hour.
  for (const char* lifetime : {R"("0")", R"("-60")", R"("99999999999999999999")",
                               R"("9223372036854775807")", R"("soon")", "null", "7200.5"}) {
    // The raw lifetime text is spliced in, so both quoted strings and bare JSON values (null,
    // 7200.5) reach the reader. Every one of them falls back to 3600, including zero, negatives,
    // the largest qint64 and a number that overflows it.
    const QByteArray json = QByteArray(R"({"id_token":"i","expires_in":)") + lifetime + "}";
    EXPECT_EQ(readRefreshReply(parseJson(json)).lifetimeSeconds, 3600) << lifetime;
  }

  const struct {
    const char* json;
    const char* code;
  } signInRefusals[] = {
      {R"({"idToken":"id"})", "invalid-response"},
      {R"({"idToken":"","refreshToken":"r"})", "invalid-response"},
      {R"({"idToken":1,"refreshToken":"r"})", "invalid-response"},
      {R"([1,2])", "invalid-response"},
      {R"({"errorMessage":"FEDERATED_USER_ID_ALREADY_LINKED","idToken":"i","refreshToken":"r"})",
       "credential-already-in-use"},
      {R"({"needConfirmation":true,"idToken":"i","refreshToken":"r"})",
       "account-exists-with-different-credential"},
  };
  // errorMessage and needConfirmation refuse a reply even when both tokens are present, with an
  // authentication code instead of invalid-response.
  for (const auto& c : signInRefusals)
    EXPECT_EQ(refusal(readSignInReply, c.json), c.code) << c.json;
  EXPECT_EQ(refusal(readRefreshReply, R"({"refresh_token":"r"})"), "invalid-response");
  EXPECT_EQ(refusal(readRefreshReply, R"("id_token")"), "invalid-response");
}

TEST(AuthRepliesTest, AccountLookup) {
  const User user = readAccountLookup(parseJson(
      R"({"users":[{"localId":"u1","email":"a@b.c","displayName":"A",
          "providerUserInfo":[{"providerId":"google.com","rawId":"g1","email":"a@b.c"}]}]})"));
  EXPECT_EQ(user.uid, "u1");
  EXPECT_EQ(user.displayName, "A");
  ASSERT_EQ(user.providerData.size(), 1);
  EXPECT_EQ(user.providerData[0].providerId, "google.com");
  // The provider entry's uid comes from rawId, not from the account's localId.
  EXPECT_EQ(user.providerData[0].uid, "g1");
  // The lookup is refused unless users is a non-empty array holding an entry with a non-empty
  // localId; an object keyed by id does not count.
  for (const char* json : {R"({"users":[]})", R"({"users":[{"localId":""}]})",
                           R"({"users":{"x":{"localId":"u"}}})", R"({})", R"("u1")"})
    EXPECT_EQ(refusal(readAccountLookup, json), "invalid-response") << json;
}

}  // namespace
}  // namespace quillet::cloud
