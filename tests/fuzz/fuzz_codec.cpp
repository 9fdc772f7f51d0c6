// Fuzz target of the message decoder: outside bytes as a value, a method call
// and a reply. Whatever decodes must encode again to exactly the same bytes
// (the decoder accepts only the encoder's own form), and a byte array found
// where it lies in a reply is the one the decoder reads.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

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
  std::optional<MethodReply> reply;
  try {
    reply = decodeReply(data, size);
    expectSame(encodeReply(*reply), data, size);
  } catch (const DecodeError&) {
  }
  // A byte array found in place in a reply is exactly the one the decoder
  // reads, and the decoder reads none that is not found so.
  const Bytes message(data, data + size);
  const std::optional<ByteSpan> span = findSuccessByteArray(message);
  const Bytes* array =
      reply && reply->kind == MethodReply::Kind::Success ? reply->result.getIf<Bytes>() : nullptr;
  if (bool(span) != bool(array)) std::abort();
  if (span && (span->size != array->size() ||
               !std::equal(array->begin(), array->end(), message.begin() + span->offset)))
    std::abort();
  return 0;
}
