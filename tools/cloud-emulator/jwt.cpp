/*
 * Makes and checks compact HS256 tokens. signJwt encodes the header and claims and signs their
 * joined text. verifyJwt recomputes that signature over the first two segments before it decodes
 * either of them, and only then checks the header's alg and kid.
 */
#include "tools/cloud-emulator/jwt.h"

#include "tools/cloud-emulator/crypto.h"
#include "tools/cloud-emulator/json_util.h"

namespace emulator {

std::string signJwt(const nlohmann::json& claims, std::string_view key, std::string_view keyId) {
  nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}, {"kid", keyId}};
  std::string signingInput = base64UrlEncode(header.dump()) + "." + base64UrlEncode(claims.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(key, signingInput));
}

std::optional<nlohmann::json> verifyJwt(std::string_view token, std::string_view key,
                                        std::string_view keyId) {
  size_t first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = token.find('.', first + 1);
  // The token must have exactly two dots; one with fewer or more segments yields nothing.
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
    return std::nullopt;
  auto signature = base64UrlDecode(token.substr(second + 1));
  // The signature covers the raw header.claims text, so a token that fails this test is never
  // decoded or parsed.
  if (!signature || !constantTimeEquals(*signature, hmacSha256(key, token.substr(0, second))))
    return std::nullopt;
  auto header = base64UrlDecode(token.substr(0, first));
  auto claims = base64UrlDecode(token.substr(first + 1, second - first - 1));
  if (!header || !claims) return std::nullopt;
  // Parsing without exceptions gives a discarded value on bad JSON, and that value then fails the
  // is_object test below.
  auto headerJson = nlohmann::json::parse(*header, nullptr, false);
  auto claimsJson = nlohmann::json::parse(*claims, nullptr, false);
  if (!headerJson.is_object() || !claimsJson.is_object()) return std::nullopt;
  if (stringMember(headerJson, "alg") != "HS256" || stringMember(headerJson, "kid") != keyId)
    return std::nullopt;
  return claimsJson;
}

}  // namespace emulator
