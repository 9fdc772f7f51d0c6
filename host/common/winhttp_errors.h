// The Windows error numbers the app understands in the token export's result.
//
// The export returns the negated WinHTTP error of the failing step; the app
// tells a time-out (-12002) and a full buffer (-122) apart from everything
// else. The Windows host names its own results with these (they are the
// system's numbers); the X11 host maps libcurl's failures onto the nearest
// WinHTTP error.
#pragma once

#include <cstdint>

namespace quillet::host {

constexpr std::int32_t kErrorNotEnoughMemory = 8;
constexpr std::int32_t kErrorInvalidParameter = 87;
constexpr std::int32_t kErrorInsufficientBuffer = 122;
constexpr std::int32_t kErrorWinHttpTimeout = 12002;
constexpr std::int32_t kErrorWinHttpInternalError = 12004;
constexpr std::int32_t kErrorWinHttpInvalidUrl = 12005;
constexpr std::int32_t kErrorWinHttpUnrecognizedScheme = 12006;
constexpr std::int32_t kErrorWinHttpNameNotResolved = 12007;
constexpr std::int32_t kErrorWinHttpCannotConnect = 12029;
constexpr std::int32_t kErrorWinHttpConnectionError = 12030;
constexpr std::int32_t kErrorWinHttpInvalidServerResponse = 12152;
constexpr std::int32_t kErrorWinHttpSecureFailure = 12175;

}  // namespace quillet::host
