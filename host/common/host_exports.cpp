/*
 * Checks the pointer and length pairs of a token exchange call; a null buffer passes only with
 * length 0.
 */
#include "host/common/host_exports.h"

namespace quillet::host {

bool tokenExchangeArgumentsValid(const std::uint8_t* body, std::uint32_t bodyLength,
                                 const std::uint8_t* reply, std::uint32_t capacity,
                                 std::uint32_t* replyLength) {
  if (replyLength == nullptr) return false;
  *replyLength = 0;
  return (body != nullptr || bodyLength == 0) && (reply != nullptr || capacity == 0);
}

}  // namespace quillet::host
