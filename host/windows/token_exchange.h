// The token request of the desktop Google sign-in over WinHTTP, made for the
// app by the export QuilletExchangeGoogleToken.
//
// One HTTPS POST of the URL-encoded form, through the system's proxy
// configuration, with the time-outs the app's own waits are built around
// (5 s to resolve the name, 10 s each to connect, to send and for every wait
// for data). The result is the HTTP status with the whole body in reply, or
// the negated Windows error of the failing step: -122 when the body reached
// the capacity (also when it ends exactly there), -12002 on a time-out.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::host {

// Blocks for the whole exchange. *replyLength is set to 0 on entry and
// counts the bytes written to reply, never more than capacity. url must be
// an https URL; anything else gives -12006 (unrecognised scheme) or -12005
// (invalid URL) without a request. Safe to call from several threads.
std::int32_t exchangeToken(const std::wstring& url, const std::uint8_t* body,
                           std::uint32_t bodyLength, std::uint8_t* reply, std::uint32_t capacity,
                           std::uint32_t* replyLength);

}  // namespace quillet::host
