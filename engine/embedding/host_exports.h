// The two functions each host program exports for the app module, with C
// linkage and these undecorated names: the app finds them by name in the
// running program (dlsym, GetProcAddress) and calls them through these types.
// Declared here once for both sides: each host defines them in its
// exports.cpp against these declarations (a definition that differs does not
// compile), and the app takes their types from them. Plain C++17: the Windows
// host compiles it too.
//
// Both block for a network exchange and are called on the app's background
// workers; no exception leaves them.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define QUILLET_HOST_EXPORT extern "C" __declspec(dllexport)
#else
#define QUILLET_HOST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Sends the URL-encoded form `body` to the OAuth token endpoint of the
// deployment settings and writes the reply's body into `reply` (at most
// `capacity` bytes; `*replyLength` counts them). Returns the HTTP status, or a
// negated Windows error number (host/common/winhttp_errors.h): -122 when the
// body reached the capacity, -12002 on a time-out, -87 for bad arguments,
// another negative number for every other failure.
QUILLET_HOST_EXPORT std::int32_t QuilletExchangeGoogleToken(const std::uint8_t* body,
                                                            std::uint32_t bodyLength,
                                                            std::uint8_t* reply,
                                                            std::uint32_t capacity,
                                                            std::uint32_t* replyLength);

// Unless the environment already names a proxy for HTTPS (HTTPS_PROXY or
// ALL_PROXY present, even empty), sets HTTPS_PROXY to the proxy the system
// chooses for the identity service of the deployment settings; leaves
// everything as it is otherwise. May set HTTPS_PROXY for the rest of the
// process.
QUILLET_HOST_EXPORT void QuilletConfigureFirebaseProxy();

namespace quillet::engine {

// The names the app looks the exports up by.
inline constexpr char kExchangeGoogleTokenExport[] = "QuilletExchangeGoogleToken";
inline constexpr char kConfigureFirebaseProxyExport[] = "QuilletConfigureFirebaseProxy";

}  // namespace quillet::engine
