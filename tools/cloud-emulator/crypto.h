// Digests, HMAC, Base64 and random tokens over OpenSSL, in the forms the
// emulated services put on the wire.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace emulator {

std::string sha1(std::string_view data);
std::string sha256(std::string_view data);
std::string md5(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);

std::string base64Encode(std::string_view data);
// RFC 4648 "base64url" without padding, as JWTs and PKCE use it.
std::string base64UrlEncode(std::string_view data);
// Accepts the URL alphabet with or without padding; nothing for anything else.
std::optional<std::string> base64UrlDecode(std::string_view text);
std::string hexEncode(std::string_view data);

// Bytes from the operating system's secure generator.
std::string randomBytes(size_t count);
// A printable random token of `bytes` random bytes (base64url).
std::string randomToken(size_t bytes);

// Compares secrets without leaking the position of the first difference.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace emulator
