// Authentication of the cloud app: Google credential sign-in, account linking,
// sign-out, the signed-in user and its changes.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/stream.h"
#include "core/task.h"

namespace quillet::cloud {

// One sign-in provider of a user ("google.com", ...).
struct UserInfo {
  QString providerId;
  QString uid;
  QString displayName;
  QString email;
  QString photoUrl;
  friend bool operator==(const UserInfo&, const UserInfo&) = default;
};

struct User {
  QString uid;
  QString email;
  QString displayName;
  QString photoUrl;
  QList<UserInfo> providerData;
  friend bool operator==(const User&, const User&) = default;
};

// A Google credential: the ID token (and, optionally, the access token) that
// the desktop sign-in obtained from Google.
struct GoogleCredential {
  QString idToken;
  QString accessToken;
};

class Auth {
 public:
  virtual ~Auth() = default;

  // The signed-in user, or nothing.
  virtual std::optional<User> currentUser() const = 0;

  // The signed-in user now (at once, to each new listener) and after every
  // sign-in, sign-out, switch of user or change of the user's data.
  virtual quillet::Stream<std::optional<User>> userChanges() const = 0;

  // Signs in with the Google credential (accounts:signInWithIdp). Fails with a
  // CloudError ("invalid-credential", "user-disabled", ...).
  virtual quillet::Task<User> signInWithCredential(GoogleCredential credential) = 0;

  // Links the Google credential to the signed-in user. Fails with
  // "credential-already-in-use" when the Google account belongs to another
  // user, "email-already-in-use" when its address does, "no-current-user".
  virtual quillet::Task<User> linkWithCredential(GoogleCredential credential) = 0;

  // Forgets the session (and its stored refresh token).
  virtual void signOut() = 0;

  // A valid ID token of the signed-in user, refreshed when it is about to
  // expire or when forceRefresh is true. Fails with "no-current-user".
  virtual quillet::Task<QString> idToken(bool forceRefresh = false) = 0;
};

}  // namespace quillet::cloud
