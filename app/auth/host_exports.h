// The two functions the host program exports for the app (C linkage, found
// by name in the running program). Both block for a network exchange: call
// them on a thread of their own, never on the event loop.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace quillet {

// Sends the form body to the OAuth token endpoint and writes the reply body
// into `reply` (at most `capacity` bytes; `*replyLength` says how many).
// Returns the HTTP status, -122 when the body reached the capacity, -12002 on
// a time-out, another negative Windows error number for any other failure.
using ExchangeGoogleTokenFunction = std::int32_t (*)(const std::uint8_t* body,
                                                     std::uint32_t bodyLength, std::uint8_t* reply,
                                                     std::uint32_t capacity,
                                                     std::uint32_t* replyLength);
// May set HTTPS_PROXY for the rest of the process.
using ConfigureFirebaseProxyFunction = void (*)();

inline constexpr char kExchangeGoogleTokenExport[] = "QuilletExchangeGoogleToken";
inline constexpr char kConfigureFirebaseProxyExport[] = "QuilletConfigureFirebaseProxy";

// The running program does not export the function looked for.
class MissingHostExport : public AppError {
 public:
  explicit MissingHostExport(const char* name);
  QString kind() const override { return QStringLiteral("ArgumentError"); }
};

// The exported function `name` of the running program, looked up anew at each
// call; throws MissingHostExport when there is none. Any thread.
void* findHostExport(const char* name);

template <typename Function>
Function hostExport(const char* name) {
  return reinterpret_cast<Function>(findHostExport(name));
}

}  // namespace quillet
