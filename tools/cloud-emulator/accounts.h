// The authentication service's accounts, their sessions and the checks of
// the ID tokens that the database and storage accept. Thread-safe; kept in
// accounts.json in the state folder.
//
// Revocation: every account has a token generation. Its ID tokens and
// refresh tokens carry the generation they were issued in and are valid only
// while it is the account's current one; revoke() moves it on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/cloud-emulator/tokens.h"

namespace emulator {

struct ProviderInfo {
  std::string providerId;  // "google.com"
  std::string rawId;       // the provider's user id (Google's "sub")
  std::string email;
  std::string displayName;
  std::string photoUrl;
};

struct Account {
  std::string localId;
  std::string email;
  bool emailVerified = false;
  std::string displayName;
  std::string photoUrl;
  std::vector<ProviderInfo> providers;
  int64_t createdAt = 0;  // milliseconds since the epoch
  int64_t lastLoginAt = 0;
  int64_t lastRefreshAt = 0;
  int64_t generation = 0;
};

class Accounts {
 public:
  // Keeps the accounts in `file` when it is not empty, else in memory only.
  Accounts(std::filesystem::path file, const TokenIssuer& issuer);

  enum class TokenState { Valid, Invalid, Expired, Revoked, UserNotFound };
  struct TokenCheck {
    TokenState state = TokenState::Invalid;
    std::string uid;
    int64_t generation = 0;
    int64_t expiresAtMs = 0;
  };
  TokenCheck checkIdToken(std::string_view idToken) const;
  // Whether tokens of this generation are still valid for the user.
  bool isCurrent(const std::string& uid, int64_t generation) const;

  struct Session {
    Account account;
    std::string idToken;
    std::string refreshToken;
    int64_t expiresIn = 0;  // seconds
    bool isNewUser = false;
  };
  // The outcome of a sign-in or link: a session, or the service's error code
  // ("FEDERATED_USER_ID_ALREADY_LINKED", ...). needConfirmation means another
  // account already has the address; no session is made then.
  struct Result {
    std::optional<Session> session;
    std::string error;
    bool needConfirmation = false;
  };
  Result signInWithGoogle(const GoogleProfile& profile);
  Result linkGoogle(const std::string& uid, const GoogleProfile& profile);
  // A new ID token for a refresh token; the error codes of the token service.
  Result refresh(const std::string& refreshToken);
  std::optional<Account> find(const std::string& uid) const;
  // The Google accounts that have signed in here, by their sub (the
  // authorization page offers them).
  std::vector<GoogleProfile> googleProfiles() const;
  // An account without any sign-in provider (stands for one made elsewhere).
  Session createAccount(const std::string& email, const std::string& displayName);

  void revoke(const std::string& uid);
  void setTokenLifetime(int64_t seconds);
  int64_t tokenLifetime() const;
  void reset();

 private:
  Account* findLocked(const std::string& uid);
  Session startSession(Account& account, int64_t now, bool isNewUser);
  std::string idTokenFor(const Account& account, int64_t now) const;
  void save();
  void load();

  std::filesystem::path file_;
  const TokenIssuer& issuer_;
  mutable std::mutex mutex_;
  std::map<std::string, Account> accounts_;  // by localId
  struct RefreshGrant {
    std::string uid;
    int64_t generation = 0;
  };
  std::map<std::string, RefreshGrant> refreshTokens_;
  int64_t tokenLifetime_ = 3600;
};

}  // namespace emulator
