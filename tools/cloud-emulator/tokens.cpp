/*
 * Signs and reads the emulator's two kinds of JWT, all with the one key held by TokenIssuer.
 * Google ID tokens are issued for a client id with a one-hour life and read back only while
 * unexpired and carrying a subject. Firebase ID tokens have an issuer and audience built from the
 * project id and carry the emulator's generation claim. Reading one checks signature, issuer,
 * audience and required claims but not expiry, which it hands to the caller in milliseconds.
 */
#include "tools/cloud-emulator/tokens.h"

#include "tools/cloud-emulator/jwt.h"

namespace emulator {

namespace {
constexpr char kGoogleKeyId[] = "emulator-google";
constexpr char kFirebaseKeyId[] = "emulator-firebase";
constexpr char kGoogleIssuer[] = "https://accounts.google.com";
// Not a claim of the service's tokens: the emulator's own mark of the
// account's token generation, which makes revocation exact to the token.
constexpr char kGenerationClaim[] = "emulator_generation";
}  // namespace

TokenIssuer::TokenIssuer(std::string key, std::string projectId)
    : key_(std::move(key)), projectId_(std::move(projectId)) {}

std::string TokenIssuer::googleIdToken(const GoogleProfile& profile, const std::string& clientId,
                                       int64_t nowMs) const {
  // Claims use whole seconds, so the milliseconds are truncated: nowMs 1999 gives iat 1.
  int64_t now = nowMs / 1000;
  Json claims = {{"iss", kGoogleIssuer}, {"azp", clientId}, {"aud", clientId},
                 {"sub", profile.sub},   {"iat", now},      {"exp", now + 3600}};
  if (!profile.email.empty()) {
    claims["email"] = profile.email;
    claims["email_verified"] = profile.emailVerified;
  }
  if (!profile.name.empty()) claims["name"] = profile.name;
  if (!profile.picture.empty()) claims["picture"] = profile.picture;
  return signJwt(claims, key_, kGoogleKeyId);
}

std::optional<TokenIssuer::GoogleToken> TokenIssuer::readGoogleIdToken(std::string_view token,
                                                                       int64_t nowMs) const {
  std::optional<Json> claims = verifyJwt(token, key_, kGoogleKeyId);
  // The issuer check alone rejects a Firebase token here, whatever verifyJwt does with the key id.
  if (!claims || stringMember(*claims, "iss") != kGoogleIssuer) return std::nullopt;
  std::optional<int64_t> exp = intMember(*claims, "exp");
  // A token dies at its exp second itself: exp 1000 is refused from nowMs 1000000 on.
  if (!exp || *exp * 1000 <= nowMs) return std::nullopt;
  GoogleToken out;
  out.audience = stringMember(*claims, "aud");
  out.profile.sub = stringMember(*claims, "sub");
  out.profile.email = stringMember(*claims, "email");
  out.profile.emailVerified = boolMember(*claims, "email_verified");
  out.profile.name = stringMember(*claims, "name");
  out.profile.picture = stringMember(*claims, "picture");
  // A token without a subject names no account, so it is refused even when its signature and
  // expiry hold.
  if (out.profile.sub.empty()) return std::nullopt;
  out.claims = std::move(*claims);
  return out;
}

std::string TokenIssuer::firebaseIdToken(const FirebaseIdentity& identity, int64_t lifetimeSeconds,
                                         int64_t nowMs) const {
  int64_t now = nowMs / 1000;
  // Rounded up, so that a token lives at least its whole lifetime.
  int64_t exp = (nowMs + lifetimeSeconds * 1000 + 999) / 1000;
  Json identities = Json::object();
  // Each provider maps to a one-element array of that user's id with it.
  if (!identity.googleSub.empty()) identities["google.com"] = Json::array({identity.googleSub});
  if (!identity.email.empty()) identities["email"] = Json::array({identity.email});
  Json claims = {
      {"iss", "https://securetoken.google.com/" + projectId_},
      {"aud", projectId_},
      {"auth_time", now},
      {"user_id", identity.uid},
      {"sub", identity.uid},
      {"iat", now},
      {"exp", exp},
      {"firebase", {{"identities", identities}, {"sign_in_provider", identity.signInProvider}}},
      {kGenerationClaim, identity.generation}};
  if (!identity.email.empty()) {
    claims["email"] = identity.email;
    claims["email_verified"] = identity.emailVerified;
  }
  if (!identity.name.empty()) claims["name"] = identity.name;
  if (!identity.picture.empty()) claims["picture"] = identity.picture;
  return signJwt(claims, key_, kFirebaseKeyId);
}

std::optional<TokenIssuer::FirebaseToken> TokenIssuer::readFirebaseIdToken(
    std::string_view token) const {
  std::optional<Json> claims = verifyJwt(token, key_, kFirebaseKeyId);
  // A token from another project, or a Google token, fails here even when correctly signed.
  if (!claims || stringMember(*claims, "iss") != "https://securetoken.google.com/" + projectId_ ||
      stringMember(*claims, "aud") != projectId_)
    return std::nullopt;
  std::optional<int64_t> exp = intMember(*claims, "exp");
  std::optional<int64_t> generation = intMember(*claims, kGenerationClaim);
  std::string uid = stringMember(*claims, "sub");
  // Expiry is not checked here; the caller compares expiresAtMs with its own clock.
  if (!exp || !generation || uid.empty()) return std::nullopt;
  return FirebaseToken{uid, *generation, *exp * 1000};
}

}  // namespace emulator
