/*
 * Turns the identity service's sign-in, token-refresh and account-lookup answers into TokenReply
 * and User values, and rejects answers it cannot use. Each reader first requires a map through
 * object(). It then reads texts with text(), where a missing or non-text member gives an empty
 * string, and lifetimes with lifetime(), which falls back to the usual hour. readAccountLookup
 * passes the first entry of "users" to readUser under the lookup's key names. Every failure is a
 * thrown CloudError: either the service's own refusal or invalidResponse.
 */
#include "cloud/auth_replies.h"

#include <QCborMap>

#include "cloud/errors.h"
#include "cloud/rest_errors.h"

namespace quillet::cloud {
namespace {

// The service names a token's lifetime in seconds, as a text; what is not a
// sensible one (absent, zero, beyond a day) counts as its usual hour, so
// that a token is neither refreshed without end nor kept for ever.
constexpr qint64 kUsualLifetimeSeconds = 3600;
constexpr qint64 kLongestLifetimeSeconds = 24 * 3600;

QString text(const QCborMap& map, const char* key) {
  return map.value(QLatin1String(key)).toString();
}

qint64 lifetime(const QCborMap& map, const char* key) {
  const QCborValue value = map.value(QLatin1String(key));
  // Both an integer and a numeric text are accepted. Anything else, such as a missing member, a
  // double or a non-numeric text, reads as 0. So "7200" gives 7200, while "90000" (over 86400),
  // "-5" and "abc" all give 3600.
  const qint64 seconds = value.isInteger() ? value.toInteger() : value.toString().toLongLong();
  return seconds > 0 && seconds <= kLongestLifetimeSeconds ? seconds : kUsualLifetimeSeconds;
}

QCborMap object(const QCborValue& reply, const QString& what) {
  if (!reply.isMap()) throw invalidResponse(what + QStringLiteral(" is not an object"));
  return reply.toMap();
}

}  // namespace

TokenReply readSignInReply(const QCborValue& value) {
  const QCborMap reply = object(value, QStringLiteral("The sign-in answer"));
  // With returnIdpCredential the two link refusals come back as a success
  // that carries an error message.
  const QString refusal = text(reply, "errorMessage");
  // The HTTP status was a success, so 200 is recorded with the error. The service's message
  // becomes both the code (through authErrorCode) and the text.
  if (!refusal.isEmpty()) throw CloudError(authErrorCode(refusal), refusal, 200);
  // A missing or non-boolean "needConfirmation" reads as false, so only an explicit true is
  // treated as a refusal.
  if (reply.value(QStringLiteral("needConfirmation")).toBool())
    throw CloudError(QStringLiteral("account-exists-with-different-credential"),
                     QStringLiteral("An account with this e-mail address exists already"), 200);
  TokenReply tokens{text(reply, "idToken"), text(reply, "refreshToken"),
                    lifetime(reply, "expiresIn")};
  // A sign-in must bring both tokens. A refresh answer below needs only the ID token, because it
  // may keep the old refresh token.
  if (tokens.idToken.isEmpty() || tokens.refreshToken.isEmpty())
    throw invalidResponse(QStringLiteral("The sign-in answer carries no tokens"));
  return tokens;
}

TokenReply readRefreshReply(const QCborValue& value) {
  const QCborMap reply = object(value, QStringLiteral("The token answer"));
  TokenReply tokens{text(reply, "id_token"), text(reply, "refresh_token"),
                    lifetime(reply, "expires_in")};
  if (tokens.idToken.isEmpty())
    throw invalidResponse(QStringLiteral("The token answer carries no ID token"));
  return tokens;
}

User readAccountLookup(const QCborValue& value) {
  // An absent or non-map step at any level gives an empty map, so a lookup naming nobody ends at
  // the empty-uid check below rather than failing here.
  const QCborMap account = object(value, QStringLiteral("The account lookup"))
                               .value(QStringLiteral("users"))
                               .toMap()
                               .value(QStringLiteral("0"))
                               .toMap();
  const User user = readUser(account, {"localId", "providerUserInfo", "rawId"});
  if (user.uid.isEmpty()) throw invalidResponse(QStringLiteral("The account lookup named no user"));
  return user;
}

// Only the uid, the providers member and each provider's uid change names between callers.
// Providers are walked in the map's own key order, and a non-map provider entry adds a UserInfo
// with all texts empty.
User readUser(const QCborMap& map, const UserKeys& keys) {
  User user;
  user.uid = text(map, keys.uid);
  user.email = text(map, "email");
  user.displayName = text(map, "displayName");
  user.photoUrl = text(map, "photoUrl");
  const QCborMap providers = map.value(QLatin1String(keys.providers)).toMap();
  for (auto it = providers.constBegin(); it != providers.constEnd(); ++it) {
    const QCborMap info = it.value().toMap();
    user.providerData.append(UserInfo{text(info, "providerId"), text(info, keys.providerUid),
                                      text(info, "displayName"), text(info, "email"),
                                      text(info, "photoUrl")});
  }
  return user;
}

}  // namespace quillet::cloud
