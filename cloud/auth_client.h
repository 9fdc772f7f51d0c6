// Auth over the Identity Toolkit and Secure Token REST services.
//
// The session (ID token, its expiry, the refresh token and the user) lives
// in memory; the refresh token and the user's profile are also kept in the
// SessionStore (the system keyring) so that a restart finds the user signed
// in. The ID token is refreshed when it is less than five minutes from its
// expiry, when a caller forces it (after a 401), and never twice at once.
#pragma once

#include <QDateTime>

#include <memory>

#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/http_client.h"
#include "cloud/session_store.h"
#include "core/async_mutex.h"
#include "core/stream.h"

namespace quillet::cloud {

class AuthClient : public Auth {
 public:
  // store may be null: the session is then never kept.
  AuthClient(std::shared_ptr<HttpClient> http, AppOptions options,
             std::unique_ptr<SessionStore> store);
  ~AuthClient() override;

  // Takes the session that the store kept, if any (no network involved: the
  // first ID token is fetched when somebody needs one).
  quillet::Task<void> restoreSession();

  std::optional<User> currentUser() const override;
  quillet::Stream<std::optional<User>> userChanges() const override;
  quillet::Task<User> signInWithCredential(GoogleCredential credential) override;
  quillet::Task<User> linkWithCredential(GoogleCredential credential) override;
  void signOut() override;
  quillet::Task<QString> idToken(bool forceRefresh = false) override;

  // The token to send with a database or storage request: the ID token, or
  // an empty text when nobody is signed in.
  quillet::Task<QString> requestToken(bool forceRefresh);

 private:
  struct Session;
  struct Shared;

  quillet::Task<QCborValue> post(const QString& url, QByteArray body, QByteArray contentType);
  quillet::Task<User> signInWithIdp(GoogleCredential credential, QString linkToken);
  quillet::Task<User> lookup(const QString& idToken);
  quillet::Task<void> refresh(quint64 generation);
  void setSession(std::optional<Session> session);
  void persist();
  void checkConfigured() const;

  std::shared_ptr<HttpClient> http_;
  AppOptions options_;
  std::unique_ptr<SessionStore> store_;
  std::shared_ptr<Shared> shared_;
  quillet::AsyncMutex refreshMutex_;
};

}  // namespace quillet::cloud
