// The token request of the desktop Google sign-in, made for the app by the
// host (the export QuilletExchangeGoogleToken).
//
// One HTTPS POST of a URL-encoded form to the OAuth token endpoint, through the
// system's proxy, with the time-outs the app's own waits are built around. The
// reply body goes into the caller's buffer; the result is the HTTP status, or
// a negated Windows error number (winhttp_errors.h): -122 when the body
// reached the buffer's capacity (also when it ends exactly there), -12002 on a
// time-out, another negative number for every other failure.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::host {

struct TokenEndpoint {
  std::string url;  // must be https
  // PEM file of certificate authorities trusted besides the system's; empty
  // for none.
  std::string extraCaFile;
};

// Blocks for the whole exchange: up to 15 s to resolve and connect, then at
// most 10 s of silence while sending or receiving. *replyLength is set to 0 on
// entry and counts the bytes written to reply, never more than capacity.
// Safe to call from several threads at once.
std::int32_t exchangeToken(const TokenEndpoint& endpoint, const std::uint8_t* body,
                           std::uint32_t bodyLength, std::uint8_t* reply, std::uint32_t capacity,
                           std::uint32_t* replyLength);

}  // namespace quillet::host
