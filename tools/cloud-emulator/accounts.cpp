/*
 * Keeps the emulator's user accounts and refresh-token grants in memory behind one mutex,
 * optionally mirrored in a JSON file. The file is loaded at construction and rewritten by save
 * after sign-ins, links, account creation, revocation and reset. Sign-in, linking and creation all
 * end in startSession, which stamps the login time, issues a new refresh token bound to the
 * account's generation, and saves. Token checks compare the generation carried by a token or grant
 * with the account's current one, so revoke, by bumping the generation, ends every earlier token
 * at once.
 */
#include "tools/cloud-emulator/accounts.h"

#include <algorithm>
#include <cctype>

#include "tools/cloud-emulator/clock.h"
#include "tools/cloud-emulator/crypto.h"
#include "tools/cloud-emulator/state_files.h"

namespace emulator {

namespace {

// Used both as the stored provider id and as the sign-in provider written into ID tokens.
constexpr char kGoogle[] = "google.com";

// Addresses are compared without regard to case, as the service does.
std::string folded(std::string text) {
  // Passing each byte through unsigned char keeps tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// 28 letters and digits, the shape of the service's user ids.
std::string newLocalId() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Each random byte picks a character by c % 62: byte 200 gives 200 - 186 = 14, which is "O".
  std::string bytes = randomBytes(28);
  std::string id;
  for (unsigned char c : bytes) id.push_back(kAlphabet[c % 62]);
  return id;
}

// Returns a pointer into the account's own provider list, or null when no Google identity is
// linked; it stays valid only while that list is unchanged.
const ProviderInfo* googleOf(const Account& account) {
  for (const auto& p : account.providers)
    if (p.providerId == kGoogle) return &p;
  return nullptr;
}

ProviderInfo googleProvider(const GoogleProfile& profile) {
  // The provider's email is stored folded, matching the lower-case comparisons made on account
  // emails.
  return {kGoogle, profile.sub, folded(profile.email), profile.name, profile.picture};
}

// The record that save writes and fromJson reads back; the field names must match on both sides.
Json toJson(const Account& a) {
  Json providers = Json::array();
  for (const auto& p : a.providers)
    providers.push_back({{"providerId", p.providerId},
                         {"rawId", p.rawId},
                         {"email", p.email},
                         {"displayName", p.displayName},
                         {"photoUrl", p.photoUrl}});
  return {{"localId", a.localId},
          {"email", a.email},
          {"emailVerified", a.emailVerified},
          {"displayName", a.displayName},
          {"photoUrl", a.photoUrl},
          {"providers", providers},
          {"createdAt", a.createdAt},
          {"lastLoginAt", a.lastLoginAt},
          {"lastRefreshAt", a.lastRefreshAt},
          {"generation", a.generation}};
}

// Missing or wrongly typed members become empty strings, false or 0, so a partial record still
// loads; load then drops any record with an empty localId.
Account fromJson(const Json& j) {
  Account a;
  a.localId = stringMember(j, "localId");
  a.email = stringMember(j, "email");
  a.emailVerified = boolMember(j, "emailVerified");
  a.displayName = stringMember(j, "displayName");
  a.photoUrl = stringMember(j, "photoUrl");
  if (const Json* providers = member(j, "providers"); providers && providers->is_array())
    for (const Json& p : *providers)
      a.providers.push_back({stringMember(p, "providerId"), stringMember(p, "rawId"),
                             stringMember(p, "email"), stringMember(p, "displayName"),
                             stringMember(p, "photoUrl")});
  a.createdAt = intMember(j, "createdAt").value_or(0);
  a.lastLoginAt = intMember(j, "lastLoginAt").value_or(0);
  a.lastRefreshAt = intMember(j, "lastRefreshAt").value_or(0);
  a.generation = intMember(j, "generation").value_or(0);
  return a;
}

}  // namespace

// An empty path keeps accounts only in memory: nothing is loaded, and save returns at once.
Accounts::Accounts(std::filesystem::path file, const TokenIssuer& issuer)
    : file_(std::move(file)), issuer_(issuer) {
  if (!file_.empty()) load();
}

void Accounts::load() {
  std::optional<std::string> text = readFile(file_);
  // No file yet means a fresh start with no accounts.
  if (!text) return;
  // Parsing without exceptions gives a discarded value on bad JSON. That value fails the object
  // check and is reported as a damaged file instead of quietly starting empty.
  Json state = Json::parse(*text, nullptr, false);
  if (!state.is_object())
    throw std::runtime_error("the account file " + file_.string() + " is damaged");
  if (const Json* list = member(state, "accounts"); list && list->is_array())
    for (const Json& j : *list) {
      Account a = fromJson(j);
      if (!a.localId.empty()) accounts_[a.localId] = std::move(a);
    }
  // Each grant ties a refresh token to a uid and to the generation it was issued under.
  if (const Json* grants = member(state, "refreshTokens"); grants && grants->is_object())
    for (const auto& [token, grant] : grants->items())
      refreshTokens_[token] = {stringMember(grant, "uid"),
                               intMember(grant, "generation").value_or(0)};
}

// Every caller in this file already holds mutex_. The whole state is written out each time, not
// appended.
void Accounts::save() {
  if (file_.empty()) return;
  Json list = Json::array();
  for (const auto& [id, a] : accounts_) list.push_back(toJson(a));
  Json grants = Json::object();
  for (const auto& [token, grant] : refreshTokens_)
    grants[token] = {{"uid", grant.uid}, {"generation", grant.generation}};
  writeFileAtomically(file_, dumpJson(Json{{"accounts", list}, {"refreshTokens", grants}}));
}

// Must be called with mutex_ held; std::map keeps the pointer valid until that entry is erased or
// the map is cleared.
Account* Accounts::findLocked(const std::string& uid) {
  auto it = accounts_.find(uid);
  return it == accounts_.end() ? nullptr : &it->second;
}

// The order of checks decides what is reported: an unreadable token gives a default TokenCheck,
// then come an unknown uid, a generation mismatch and expiry. A token that was revoked and has
// also expired reports Revoked.
Accounts::TokenCheck Accounts::checkIdToken(std::string_view idToken) const {
  std::optional<TokenIssuer::FirebaseToken> token = issuer_.readFirebaseIdToken(idToken);
  if (!token) return {};
  TokenCheck check{TokenState::Valid, token->uid, token->generation, token->expiresAtMs};
  // Only the account lookup needs the lock; the token is read before it is taken.
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(token->uid);
  if (it == accounts_.end())
    check.state = TokenState::UserNotFound;
  else if (it->second.generation != token->generation)
    check.state = TokenState::Revoked;
  else if (token->expiresAtMs <= nowMs())
    check.state = TokenState::Expired;
  return check;
}

// True only when the uid exists and its generation still equals the given one; after revoke a
// token's old generation no longer matches.
bool Accounts::isCurrent(const std::string& uid, int64_t generation) const {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(uid);
  return it != accounts_.end() && it->second.generation == generation;
}

// The sign-in provider is "custom" unless a Google identity is linked, in which case its subject
// also goes into the token.
std::string Accounts::idTokenFor(const Account& account, int64_t now) const {
  FirebaseIdentity identity{account.localId,
                            account.email,
                            account.emailVerified,
                            account.displayName,
                            account.photoUrl,
                            {},
                            "custom",
                            account.generation};
  if (const ProviderInfo* google = googleOf(account)) {
    identity.googleSub = google->rawId;
    identity.signInProvider = kGoogle;
  }
  return issuer_.firebaseIdToken(identity, tokenLifetime_, now);
}

// Expects mutex_ held. Each call adds a new refresh token, and earlier ones stay usable until the
// generation changes.
Accounts::Session Accounts::startSession(Account& account, int64_t now, bool isNewUser) {
  account.lastLoginAt = now;
  std::string refreshToken = "AMf-emulator-" + randomToken(48);
  refreshTokens_[refreshToken] = {account.localId, account.generation};
  Session session{account, idTokenFor(account, now), refreshToken, tokenLifetime_, isNewUser};
  save();
  return session;
}

// Matching is by Google subject, not by address, so a subject whose email changed still reaches
// the same account.
Accounts::Result Accounts::signInWithGoogle(const GoogleProfile& profile) {
  std::lock_guard lock(mutex_);
  int64_t now = nowMs();
  for (auto& [id, account] : accounts_) {
    const ProviderInfo* google = googleOf(account);
    if (google && google->rawId == profile.sub) {
      // A returning user: the provider's profile may have changed since.
      for (auto& p : account.providers)
        if (p.providerId == kGoogle) p = googleProvider(profile);
      return {startSession(account, now, false), {}, false};
    }
  }
  // One account per address: another account that has it must sign in its own
  // way first and link Google then.
  std::string email = folded(profile.email);
  if (!email.empty())
    for (const auto& [id, account] : accounts_)
      if (account.email == email) return {std::nullopt, {}, true};

  Account account;
  account.localId = newLocalId();
  account.email = email;
  // An account without an address is never marked verified, whatever the profile says.
  account.emailVerified = !email.empty() && profile.emailVerified;
  account.displayName = profile.name;
  account.photoUrl = profile.picture;
  account.providers.push_back(googleProvider(profile));
  account.createdAt = now;
  // The reference into the map survives the move, so startSession stamps lastLoginAt on the stored
  // account itself.
  Account& stored = accounts_[account.localId] = std::move(account);
  return {startSession(stored, now, true), {}, false};
}

// Checks run in order: unknown user, the same Google subject on another account, the address on
// another account, then a different subject already on this account. Linking the same subject
// again is accepted and adds no second provider.
Accounts::Result Accounts::linkGoogle(const std::string& uid, const GoogleProfile& profile) {
  std::lock_guard lock(mutex_);
  Account* user = findLocked(uid);
  if (!user) return {std::nullopt, "USER_NOT_FOUND", false};
  for (const auto& [id, account] : accounts_) {
    const ProviderInfo* google = googleOf(account);
    if (google && google->rawId == profile.sub && id != uid)
      return {std::nullopt, "FEDERATED_USER_ID_ALREADY_LINKED", false};
  }
  std::string email = folded(profile.email);
  if (!email.empty())
    for (const auto& [id, account] : accounts_)
      if (id != uid && account.email == email) return {std::nullopt, "EMAIL_EXISTS", false};
  const ProviderInfo* google = googleOf(*user);
  if (google && google->rawId != profile.sub)
    // An account holds one identity per provider.
    return {std::nullopt, "PROVIDER_ALREADY_LINKED", false};
  if (!google) user->providers.push_back(googleProvider(profile));
  // Profile fields only fill blanks; an existing email, name or photo is kept.
  if (user->email.empty() && !email.empty()) {
    user->email = email;
    user->emailVerified = profile.emailVerified;
  }
  if (user->displayName.empty()) user->displayName = profile.name;
  if (user->photoUrl.empty()) user->photoUrl = profile.picture;
  return {startSession(*user, nowMs(), false), {}, false};
}

// Returns the same refresh token, not a new one. lastRefreshAt changes, but nothing is saved here.
Accounts::Result Accounts::refresh(const std::string& refreshToken) {
  std::lock_guard lock(mutex_);
  if (refreshToken.empty()) return {std::nullopt, "MISSING_REFRESH_TOKEN", false};
  auto grant = refreshTokens_.find(refreshToken);
  if (grant == refreshTokens_.end()) return {std::nullopt, "INVALID_REFRESH_TOKEN", false};
  Account* account = findLocked(grant->second.uid);
  if (!account) return {std::nullopt, "USER_NOT_FOUND", false};
  // A grant issued before a revoke still carries the old generation, so it is refused as
  // TOKEN_EXPIRED.
  if (account->generation != grant->second.generation)
    return {std::nullopt, "TOKEN_EXPIRED", false};
  int64_t now = nowMs();
  account->lastRefreshAt = now;
  return {
      Session{*account, idTokenFor(*account, now), refreshToken, tokenLifetime_, false}, {}, false};
}

std::optional<Account> Accounts::find(const std::string& uid) const {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(uid);
  if (it == accounts_.end()) return std::nullopt;
  return it->second;
}

// Keyed by subject, so each Google identity appears once, in subject order, even if several
// accounts carry it; every profile is marked verified.
std::vector<GoogleProfile> Accounts::googleProfiles() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, GoogleProfile> bySub;
  for (const auto& [uid, account] : accounts_)
    for (const ProviderInfo& p : account.providers)
      if (p.providerId == "google.com")
        bySub[p.rawId] = {p.rawId, p.email, p.displayName, p.photoUrl, true};
  std::vector<GoogleProfile> profiles;
  for (auto& [sub, profile] : bySub) profiles.push_back(std::move(profile));
  return profiles;
}

// Creates an account with no provider. Any non-empty address is marked verified, and the session
// starts at the creation time.
Accounts::Session Accounts::createAccount(const std::string& email,
                                          const std::string& displayName) {
  std::lock_guard lock(mutex_);
  Account account;
  account.localId = newLocalId();
  account.email = folded(email);
  account.emailVerified = !email.empty();
  account.displayName = displayName;
  account.createdAt = nowMs();
  Account& stored = accounts_[account.localId] = std::move(account);
  return startSession(stored, stored.createdAt, true);
}

// An unknown uid changes nothing and saves nothing.
void Accounts::revoke(const std::string& uid) {
  std::lock_guard lock(mutex_);
  if (Account* account = findLocked(uid)) {
    // The user's refresh tokens stay known, so that using one reports
    // TOKEN_EXPIRED (the session ended) rather than an unknown token.
    ++account->generation;
    save();
  }
}

// Only tokens issued afterwards use the new lifetime; earlier ones carry their own expiry.
void Accounts::setTokenLifetime(int64_t seconds) {
  std::lock_guard lock(mutex_);
  tokenLifetime_ = seconds;
}

int64_t Accounts::tokenLifetime() const {
  std::lock_guard lock(mutex_);
  return tokenLifetime_;
}

// Clears everything and restores the default lifetime of 3600 seconds, then writes the empty state
// so that a restart does not bring the old accounts back.
void Accounts::reset() {
  std::lock_guard lock(mutex_);
  accounts_.clear();
  refreshTokens_.clear();
  tokenLifetime_ = 3600;
  save();
}

}  // namespace emulator
