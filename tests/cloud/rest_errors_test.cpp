/*
 * Checks how failure replies from the servers become CloudError codes. Authentication message
 * codes become kebab-case Firebase codes, and database and storage HTTP statuses become each
 * service's own codes. It also checks which errors count as transient. The reply helper builds a
 * canned HttpReply, so each test feeds a status, a body and a content type straight into the
 * converters.
 */
#include "cloud/rest_errors.h"

#include <gtest/gtest.h>

namespace quillet::cloud {
namespace {

// Content-Type defaults to JSON. The cases that pass another type show that a body which cannot be
// parsed falls back to a generic code or message.
HttpReply reply(int status, const char* body, const char* type = "application/json") {
  HttpReply result;
  result.status = status;
  result.body = body;
  result.headers = {{"Content-Type", type}};
  return result;
}

TEST(RestErrorsTest, AuthenticationCodesBecomeFirebaseCodes) {
  const struct {
    const char* server;
    const char* code;
  } cases[] = {
      {"FEDERATED_USER_ID_ALREADY_LINKED", "credential-already-in-use"},
      {"EMAIL_EXISTS", "email-already-in-use"},
      {"INVALID_IDP_RESPONSE : Invalid Idp Response: the Google id_token is not allowed",
       "invalid-credential"},
      {"USER_DISABLED", "user-disabled"},
      {"TOKEN_EXPIRED", "user-token-expired"},
      {"INVALID_REFRESH_TOKEN", "invalid-user-token"},
      {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
      {"TOO_MANY_ATTEMPTS_TRY_LATER : slow down", "too-many-requests"},
      {"SOMETHING_NEW_AND_ODD", "something-new-and-odd"},
      {"", "internal-error"},
  };
  // As the cases show, only the text before " : " decides the code, so
  // "TOO_MANY_ATTEMPTS_TRY_LATER : slow down" gives too-many-requests. An unknown code is
  // lowercased with its underscores turned into hyphens, and an empty one becomes internal-error.
  for (const auto& c : cases)
    EXPECT_EQ(authErrorCode(QString::fromLatin1(c.server)), c.code) << c.server;

  // The code is read from error.message of the JSON body, and the reply's status is kept on the
  // error for httpStatus().
  const CloudError linked = authError(reply(
      400,
      R"({"error":{"code":400,"message":"EMAIL_EXISTS","errors":[{"message":"EMAIL_EXISTS"}]}})"));
  EXPECT_EQ(linked.code(), "email-already-in-use");
  EXPECT_EQ(linked.httpStatus(), 400);
  // The OAuth-style body of a token endpoint, and a body that is no JSON at all.
  EXPECT_EQ(authError(reply(400, R"({"error":"invalid_grant"})")).code(), "invalid-grant");
  EXPECT_EQ(authError(reply(502, "<html>bad gateway</html>", "text/html")).code(),
            "internal-error");
}

TEST(RestErrorsTest, DatabaseAndStorageStatusesBecomeTheirCodes) {
  const struct {
    int status;
    const char* database;
    const char* storage;
  } cases[] = {
      {400, "invalid-argument", "unknown"},   {401, "permission-denied", "unauthenticated"},
      {402, "unknown", "quota-exceeded"},     {403, "permission-denied", "unauthorized"},
      {404, "not-found", "object-not-found"}, {500, "unavailable", "unavailable"},
      {503, "unavailable", "unavailable"},
  };
  // The same status maps differently per service. 401 is permission-denied for the database but
  // unauthenticated for storage, and 400 is known only to the database; storage gives unknown for
  // it.
  for (const auto& c : cases) {
    EXPECT_EQ(databaseError(reply(c.status, R"({"error":"Permission denied"})")).code(),
              c.database);
    EXPECT_EQ(storageError(reply(c.status, R"({"error":{"code":1,"message":"m"}})")).code(),
              c.storage);
  }
  EXPECT_EQ(databaseError(reply(401, R"({"error":"Permission denied"})")).message(),
            "Permission denied");
  EXPECT_EQ(storageError(reply(403, R"({"error":{"code":403,"message":"Permission denied."}})"))
                .message(),
            "Permission denied.");
  // A body that is no JSON leaves only the status as the message, so a 500 reads "HTTP 500".
  EXPECT_EQ(databaseError(reply(500, "garbage", "text/plain")).message(), "HTTP 500");
}

TEST(RestErrorsTest, OnlyFailuresALaterTryMayNotSeeAreTransient) {
  EXPECT_TRUE(isTransient(CloudError("network-request-failed", "offline")));
  EXPECT_TRUE(isTransient(invalidResponse("garbled")));
  // Transience comes either from the code (network-request-failed, invalid-response) or from the
  // status. 429 and 408 count even with code "unknown", while 400, 401 and a status-less
  // not-configured do not.
  EXPECT_TRUE(isTransient(CloudError("unavailable", "", 503)));
  EXPECT_TRUE(isTransient(CloudError("unknown", "", 429)));
  EXPECT_TRUE(isTransient(CloudError("unknown", "", 408)));
  EXPECT_FALSE(isTransient(CloudError("permission-denied", "", 401)));
  EXPECT_FALSE(isTransient(CloudError("invalid-argument", "", 400)));
  EXPECT_FALSE(isTransient(CloudError("not-configured", "")));
}

}  // namespace
}  // namespace quillet::cloud
