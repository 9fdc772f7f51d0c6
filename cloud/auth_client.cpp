/*
 * Holds the signed-in session and talks to the identity and token REST services. Sign-in and
 * linking both run through signInWithIdp, which posts the Google credential, looks the account up
 * with the new ID token and installs the result with setSession; that bumps a generation counter,
 * writes the store and pushes the user to listeners. idToken returns the cached token or refreshes
 * it under refreshMutex_, and each coroutine captures the generation before awaiting so it can
 * tell when a sign-in or sign-out happened meanwhile.
 */
#include "cloud/auth_client.h"

#include <QCborMap>
#include <QUrl>

#include <algorithm>

#include "cloud/auth_replies.h"
#include "cloud/errors.h"
#include "cloud/json.h"
#include "cloud/rest_errors.h"
#include "core/awaitables.h"

namespace quillet::cloud {
namespace {

// An ID token this close to its expiry is refreshed before it is handed out.
constexpr qint64 kRefreshMarginSeconds = 5 * 60;

// A missing or non-text entry yields an empty string.
QString text(const QCborMap& map, const char* key) {
  return map.value(QLatin1String(key)).toString();
}

// The provider list is stored as a map keyed by each provider's index as text, "0", "1" and so on.
QCborValue userToValue(const User& user) {
  QCborMap providers;
  for (qsizetype i = 0; i < user.providerData.size(); ++i) {
    const UserInfo& info = user.providerData[i];
    providers.insert(QString::number(i), QCborMap{{QStringLiteral("providerId"), info.providerId},
                                                  {QStringLiteral("uid"), info.uid},
                                                  {QStringLiteral("displayName"), info.displayName},
                                                  {QStringLiteral("email"), info.email},
                                                  {QStringLiteral("photoUrl"), info.photoUrl}});
  }
  return QCborMap{{QStringLiteral("uid"), user.uid},
                  {QStringLiteral("email"), user.email},
                  {QStringLiteral("displayName"), user.displayName},
                  {QStringLiteral("photoUrl"), user.photoUrl},
                  {QStringLiteral("providers"), providers}};
}

User userFromValue(const QCborMap& map) {
  return readUser(map, {"uid", "providers", "uid"});
}

CloudError noCurrentUser() {
  return CloudError(QStringLiteral("no-current-user"), QStringLiteral("Nobody is signed in"));
}

// The refresh answers that mean the session is over for good.
bool endsSession(const CloudError& error) {
  static const QStringList codes = {
      QStringLiteral("user-token-expired"), QStringLiteral("user-disabled"),
      QStringLiteral("user-not-found"), QStringLiteral("invalid-user-token")};
  return codes.contains(error.code());
}

}  // namespace

struct AuthClient::Session {
  User user;
  QString idToken;
  QString refreshToken;
  QDateTime expiresAt;     // invalid: no ID token yet
  // Only used after a token was issued; a restored session keeps the default but has an empty
  // token and invalid expiry, so its first idToken call refreshes.
  qint64 lifetime = 3600;  // seconds the service gave the last ID token
};

struct AuthClient::Shared {
  std::optional<Session> session;
  quint64 generation = 0;  // moves on at every sign-in, link and sign-out
  quillet::StreamController<std::optional<User>> changes;

  std::optional<User> user() const {
    if (!session) return std::nullopt;
    return session->user;
  }
};

AuthClient::AuthClient(std::shared_ptr<HttpClient> http, AppOptions options,
                       std::unique_ptr<SessionStore> store)
    : http_(std::move(http)),
      options_(std::move(options)),
      store_(std::move(store)),
      shared_(std::make_shared<Shared>()) {}

AuthClient::~AuthClient() = default;

void AuthClient::checkConfigured() const {
  if (!options_.isConfigured())
    throw CloudError(QStringLiteral("not-configured"),
                     QStringLiteral("The cloud is not configured for this installation"));
}

std::optional<User> AuthClient::currentUser() const {
  return shared_->user();
}

quillet::Stream<std::optional<User>> AuthClient::userChanges() const {
  // A weak pointer, so a stream that outlives the client subscribes to nothing instead of reaching
  // freed state.
  std::weak_ptr<Shared> weak = shared_;
  return quillet::Stream<std::optional<User>>([weak](auto onData, auto onError) {
    auto shared = weak.lock();
    if (!shared) return quillet::Subscription();
    auto subscription = shared->changes.stream().listen(onData, std::move(onError));
    // Each new listener gets the current user at once, after it is subscribed for later changes.
    onData(shared->user());
    return subscription;
  });
}

// The session is replaced, the generation moved on and the store written before listeners hear of
// it.
void AuthClient::setSession(std::optional<Session> session) {
  shared_->session = std::move(session);
  ++shared_->generation;
  persist();
  shared_->changes.add(shared_->user());
}

// Only the profile and refresh token are written; the ID token and its expiry stay in memory.
void AuthClient::persist() {
  if (!store_) return;
  if (!shared_->session) {
    store_->clear();
    return;
  }
  QCborMap stored = userToValue(shared_->session->user).toMap();
  stored.insert(QStringLiteral("refreshToken"), shared_->session->refreshToken);
  store_->save(toJson(stored));
}

quillet::Task<void> AuthClient::restoreSession() {
  if (!store_ || !options_.isConfigured()) co_return;
  // Captured before the store is read; if a sign-in or sign-out happens during the load, the kept
  // session is stale and dropped.
  const quint64 generation = shared_->generation;
  const std::optional<QByteArray> stored = co_await store_->load();
  if (!stored || generation != shared_->generation) co_return;
  QCborMap map;
  try {
    map = parseJson(*stored).toMap();
  } catch (const quillet::FormatError&) {
    co_return;  // not ours, or damaged: as if nothing were kept
  }
  Session session;
  session.user = userFromValue(map);
  session.refreshToken = text(map, "refreshToken");
  // A record without a uid or refresh token counts as nothing kept.
  if (session.user.uid.isEmpty() || session.refreshToken.isEmpty()) co_return;
  // Installed directly rather than through setSession, since rewriting the store with what was
  // just read from it would change nothing.
  shared_->session = std::move(session);
  ++shared_->generation;
  shared_->changes.add(shared_->user());
}

quillet::Task<QCborValue> AuthClient::post(const QString& url, QByteArray body,
                                           QByteArray contentType) {
  QNetworkRequest request = http_->request(QUrl(url));
  request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  const HttpReply reply = co_await http_->send(request, "POST", body);
  // A non-success status is reported as an auth error before the content type is looked at.
  if (!reply.isSuccess()) throw authError(reply);
  if (reply.mediaType() != "application/json")
    throw invalidResponse(
        QStringLiteral("The authentication service answered with %1 instead of JSON")
            .arg(QString::fromLatin1(reply.mediaType())));
  try {
    co_return parseJson(reply.body);
  } catch (const quillet::FormatError& error) {
    throw invalidResponse(QStringLiteral("The authentication service's answer is not JSON: ") +
                          error.message());
  }
}

quillet::Task<User> AuthClient::lookup(const QString& idToken) {
  const QCborValue reply =
      co_await post(options_.identityToolkitUrl + QStringLiteral("/accounts:lookup?key=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(options_.apiKey)),
                    toJson(QCborMap{{QStringLiteral("idToken"), idToken}}), "application/json");
  co_return readAccountLookup(reply);
}

// With an empty linkToken this is a plain sign-in; otherwise the token is sent as idToken so the
// service links the credential to that user.
quillet::Task<User> AuthClient::signInWithIdp(GoogleCredential credential, QString linkToken) {
  QList<QPair<QString, QString>> form;
  if (!credential.idToken.isEmpty()) form.append({QStringLiteral("id_token"), credential.idToken});
  if (!credential.accessToken.isEmpty())
    form.append({QStringLiteral("access_token"), credential.accessToken});
  form.append({QStringLiteral("providerId"), QStringLiteral("google.com")});
  QCborMap body{{QStringLiteral("requestUri"), QStringLiteral("http://localhost")},
                {QStringLiteral("postBody"), QString::fromLatin1(formEncode(form))},
                {QStringLiteral("returnSecureToken"), true},
                {QStringLiteral("returnIdpCredential"), true}};
  if (!linkToken.isEmpty()) body.insert(QStringLiteral("idToken"), linkToken);
  const TokenReply tokens = readSignInReply(
      co_await post(options_.identityToolkitUrl + QStringLiteral("/accounts:signInWithIdp?key=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(options_.apiKey)),
                    toJson(body), "application/json"));
  Session session;
  session.idToken = tokens.idToken;
  session.refreshToken = tokens.refreshToken;
  session.lifetime = tokens.lifetimeSeconds;
  // Expiry is measured from the local clock at reply time: a lifetime of 3600 gives now plus one
  // hour.
  session.expiresAt = QDateTime::currentDateTimeUtc().addSecs(session.lifetime);
  // The session is installed only after the lookup succeeds, so a failure in either request leaves
  // the previous session as it was.
  session.user = co_await lookup(session.idToken);
  const User user = session.user;
  setSession(std::move(session));
  co_return user;
}

quillet::Task<User> AuthClient::signInWithCredential(GoogleCredential credential) {
  checkConfigured();
  co_return co_await signInWithIdp(std::move(credential), {});
}

quillet::Task<User> AuthClient::linkWithCredential(GoogleCredential credential) {
  checkConfigured();
  if (!shared_->session) throw noCurrentUser();
  const QString uid = shared_->session->user.uid;
  const QString token = co_await idToken(false);
  // idToken may have awaited a refresh; if the user signed out or switched meanwhile, linking is
  // refused rather than applied to another account.
  if (!shared_->session || shared_->session->user.uid != uid) throw noCurrentUser();
  co_return co_await signInWithIdp(std::move(credential), token);
}

void AuthClient::signOut() {
  // With no configuration there is never a session, so no store write or change event happens.
  if (!options_.isConfigured()) return;
  setSession(std::nullopt);
}

quillet::Task<QString> AuthClient::requestToken(bool forceRefresh) {
  // Nobody signed in gives an empty token instead of an error; refresh failures from idToken still
  // propagate.
  if (!options_.isConfigured() || !shared_->session) co_return QString();
  co_return co_await idToken(forceRefresh);
}

quillet::Task<QString> AuthClient::idToken(bool forceRefresh) {
  checkConfigured();
  if (!shared_->session) throw noCurrentUser();
  // The margin is the smaller of five minutes and half the lifetime: a 3600-second token is fresh
  // while more than 300 seconds remain, a 400-second one while more than 200 remain.
  auto fresh = [this] {
    const Session& session = *shared_->session;
    return !session.idToken.isEmpty() && session.expiresAt.isValid() &&
           QDateTime::currentDateTimeUtc().secsTo(session.expiresAt) >
               std::min(kRefreshMarginSeconds, session.lifetime / 2);
  };
  if (!forceRefresh && fresh()) co_return shared_->session->idToken;
  // Generation and token are captured before waiting for the lock so the state after the wait can
  // be compared with them.
  const quint64 generation = shared_->generation;
  const QString before = shared_->session->idToken;
  auto lock = co_await refreshMutex_.lock();
  if (!shared_->session || shared_->generation != generation) {
    // A newer sign-in may have installed a fresh token while this call waited; that token is
    // returned, otherwise the caller's session is gone.
    if (shared_->session && fresh()) co_return shared_->session->idToken;
    throw noCurrentUser();
  }
  // Somebody else refreshed while this call waited for the lock.
  if (shared_->session->idToken != before && fresh()) co_return shared_->session->idToken;
  // The lock is still held here, so only one refresh request is ever in flight.
  co_await refresh(generation);
  co_return shared_->session->idToken;
}

quillet::Task<void> AuthClient::refresh(quint64 generation) {
  const QByteArray form =
      formEncode({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                  {QStringLiteral("refresh_token"), shared_->session->refreshToken}});
  TokenReply tokens;
  try {
    tokens = readRefreshReply(
        co_await post(options_.secureTokenUrl + QStringLiteral("/token?key=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(options_.apiKey)),
                      form, "application/x-www-form-urlencoded"));
  } catch (const CloudError& error) {
    // The session is dropped only if it is still the one whose refresh failed; the error is
    // rethrown either way.
    if (endsSession(error) && shared_->session && shared_->generation == generation) signOut();
    throw;
  }
  // A sign-out or sign-in during the request discards these tokens instead of grafting them onto
  // another session.
  if (!shared_->session || shared_->generation != generation) throw noCurrentUser();
  Session& session = *shared_->session;
  session.idToken = tokens.idToken;
  session.lifetime = tokens.lifetimeSeconds;
  session.expiresAt = QDateTime::currentDateTimeUtc().addSecs(session.lifetime);
  // The store is rewritten only when the service rotated the refresh token; an unchanged or absent
  // one means the stored copy is still current.
  if (!tokens.refreshToken.isEmpty() && tokens.refreshToken != session.refreshToken) {
    session.refreshToken = tokens.refreshToken;
    persist();
  }
}

}  // namespace quillet::cloud
