// JSON Web Tokens signed with HMAC-SHA256: the emulator's ID tokens (its own
// Firebase tokens and the Google ID tokens of its OAuth endpoint). The key is
// made at the first start and kept in the state folder, so tokens stay valid
// across a restart on the same data.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace emulator {

// "<header>.<claims>.<signature>" with alg HS256 and the given key id.
std::string signJwt(const nlohmann::json& claims, std::string_view key, std::string_view keyId);

// The claims of a token whose header names HS256 and the key id and whose
// signature holds under the key; nothing for any other token (alg "none"
// included). Expiry and audience are the caller's to check.
std::optional<nlohmann::json> verifyJwt(std::string_view token, std::string_view key,
                                        std::string_view keyId);

}  // namespace emulator
