// What the authentication and token services' JSON answers say, read without
// trusting them: the tokens of a sign-in or a refresh, and the account of a
// lookup.
#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QString>

#include "cloud/auth.h"

namespace quillet::cloud {

struct TokenReply {
  QString idToken;                // never empty
  QString refreshToken;           // empty when a refresh answer keeps the old one
  qint64 lifetimeSeconds = 3600;  // of the ID token: > 0 and at most a day
};

// accounts:signInWithIdp's answer. Throws the CloudError of a link refusal
// that comes as a success ("errorMessage", "needConfirmation"), and
// "invalid-response" when the answer is not an object or lacks a token.
TokenReply readSignInReply(const QCborValue& reply);

// The token service's answer to a refresh ("id_token", "refresh_token",
// "expires_in"). Throws "invalid-response" when it carries no ID token.
TokenReply readRefreshReply(const QCborValue& reply);

// accounts:lookup's answer: the first user's profile and providers. Throws
// "invalid-response" when it names no user.
User readAccountLookup(const QCborValue& reply);

// A user's profile from a map that names the uid, the list of providers and
// each provider's uid under `keys` (the lookup's names, or those of the
// session as this kit keeps it) and the rest under "email", "displayName"
// and "photoUrl". Missing texts are empty.
struct UserKeys {
  const char* uid;
  const char* providers;
  const char* providerUid;
};
User readUser(const QCborMap& map, const UserKeys& keys);

}  // namespace quillet::cloud
