// Fuzz target of the message decoder: outside bytes as a value, a method call
// and a reply. Whatever decodes must encode again to exactly the same bytes
// (the decoder accepts only the encoder's own form).
#include <cstdint>
#include <cstdlib>

#include "engine/codec/method_codec.h"

using namespace quillet::codec;

namespace {
void expectSame(const Bytes& encoded, const std::uint8_t* data, std::size_t size) {
  if (encoded.size() != size || !std::equal(encoded.begin(), encoded.end(), data)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const Value value = decodeMessage(data, size);
    expectSame(encodeMessage(value), data, size);
  } catch (const DecodeError&) {
  }
  try {
    const MethodCall call = decodeMethodCall(data, size);
    expectSame(encodeMethodCall(call), data, size);
  } catch (const DecodeError&) {
  }
  try {
    const MethodReply reply = decodeReply(data, size);
    expectSame(encodeReply(reply), data, size);
  } catch (const DecodeError&) {
  }
  return 0;
}
