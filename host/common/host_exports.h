// What both hosts share of their exports for the app. The exports themselves
// (QuilletExchangeGoogleToken, QuilletConfigureFirebaseProxy) are declared in
// engine/embedding/host_exports.h, which the app includes too; each host
// defines them once, in its exports.cpp.
#pragma once

#include <cstdint>

#include "engine/embedding/host_exports.h"

namespace quillet::host {

// The checks both hosts make before an exchange: false when replyLength is
// null or a buffer is null with a length (the export returns -87 then).
// Sets *replyLength to 0 when there is one.
bool tokenExchangeArgumentsValid(const std::uint8_t* body, std::uint32_t bodyLength,
                                 const std::uint8_t* reply, std::uint32_t capacity,
                                 std::uint32_t* replyLength);

}  // namespace quillet::host
