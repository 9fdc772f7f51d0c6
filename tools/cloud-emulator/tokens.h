// The tokens the emulator issues and accepts: its Firebase ID tokens and the
// Google ID tokens of its OAuth endpoint. Both are HS256 JWTs under the one
// key of the state folder, told apart by issuer and key id, so a Google token
// is never taken for a Firebase one or the other way round.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/cloud-emulator/json_util.h"

namespace emulator {

// A Google account as the OAuth endpoint vouches for it.
struct GoogleProfile {
  std::string sub;
  std::string email;
  std::string name;
  std::string picture;
  bool emailVerified = true;
};

// What a Firebase ID token says about its user.
struct FirebaseIdentity {
  std::string uid;
  std::string email;
  bool emailVerified = false;
  std::string name;
  std::string picture;
  std::string googleSub;  // empty when the user has no Google identity
  std::string signInProvider;
  int64_t generation = 0;  // see Accounts::revoke
};

class TokenIssuer {
 public:
  TokenIssuer(std::string key, std::string projectId);

  const std::string& projectId() const { return projectId_; }

  // A Google ID token for `clientId` (its audience), valid for an hour.
  std::string googleIdToken(const GoogleProfile& profile, const std::string& clientId,
                            int64_t nowMs) const;
  // The profile and audience of an unexpired Google ID token issued here.
  struct GoogleToken {
    GoogleProfile profile;
    std::string audience;
    Json claims;
  };
  std::optional<GoogleToken> readGoogleIdToken(std::string_view token, int64_t nowMs) const;

  std::string firebaseIdToken(const FirebaseIdentity& identity, int64_t lifetimeSeconds,
                              int64_t nowMs) const;
  // The claims of a Firebase ID token issued here for this project, whether
  // or not it has expired; nothing for any other text.
  struct FirebaseToken {
    std::string uid;
    int64_t generation = 0;
    int64_t expiresAtMs = 0;
  };
  std::optional<FirebaseToken> readFirebaseIdToken(std::string_view token) const;

 private:
  std::string key_;
  std::string projectId_;
};

}  // namespace emulator
