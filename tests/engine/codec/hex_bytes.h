// hex({...}): a byte message written out in a test.
#pragma once

#include <initializer_list>

#include "engine/codec/value.h"

namespace quillet::test {

inline codec::Bytes hex(std::initializer_list<int> bytes) {
  codec::Bytes out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

}  // namespace quillet::test
