/*
 * Encodes and decodes the standard method messages. A call is two values: the method name, which
 * must be a string, and then the arguments. A reply starts with an envelope byte. Success is
 * followed by the result. Error is followed by the code, the message (or null) and the details. An
 * empty message means not implemented. The overloads that take rvalues move a lone byte-array
 * result straight into or out of the message, so it is not copied.
 */
#include "engine/codec/method_codec.h"

namespace quillet::codec {

namespace {
// The first byte of every non-empty reply; any other value fails to decode.
constexpr std::uint8_t kSuccessEnvelope = 0;
constexpr std::uint8_t kErrorEnvelope = 1;
}  // namespace

MethodReply MethodReply::success(Value result) {
  MethodReply reply;
  reply.kind = Kind::Success;
  reply.result = std::move(result);
  return reply;
}

MethodReply MethodReply::error(std::string code, std::optional<std::string> message,
                               Value details) {
  MethodReply reply;
  reply.kind = Kind::Error;
  reply.errorCode = std::move(code);
  reply.errorMessage = std::move(message);
  reply.errorDetails = std::move(details);
  return reply;
}

MethodReply MethodReply::notImplemented() {
  // A default-constructed reply is the not-implemented kind, and encodeReply and decodeReply both
  // map it to and from the empty message.
  return MethodReply();
}

bool operator==(const MethodReply& a, const MethodReply& b) {
  return a.kind == b.kind && a.result == b.result && a.errorCode == b.errorCode &&
         a.errorMessage == b.errorMessage && a.errorDetails == b.errorDetails;
}

Bytes encodeMethodCall(const MethodCall& call) {
  const Value method(call.method);
  const std::size_t methodSize = encodedSize(method);
  MessageWriter writer;
  // The writer reserves the whole size up front. Each encodedSize is given the number of bytes
  // that come before its value: here the method value; for a reply, the one envelope byte.
  writer.reserve(methodSize + encodedSize(call.arguments, methodSize));
  writer.writeValue(method);
  writer.writeValue(call.arguments);
  return writer.take();
}

MethodCall decodeMethodCall(const std::uint8_t* data, std::size_t size) {
  MessageReader reader(data, size);
  Value method = reader.readValue();
  std::string* name = method.getIf<std::string>();
  if (!name) throw DecodeError("the method name is not a string");
  MethodCall call{std::move(*name), reader.readValue()};
  // Trailing bytes after the arguments make the whole message fail to decode.
  reader.expectEnd();
  return call;
}

Bytes encodeSuccessReply(const Value& result) {
  MessageWriter writer;
  writer.reserve(1 + encodedSize(result, 1));
  writer.writeByte(kSuccessEnvelope);
  writer.writeValue(result);
  return writer.take();
}

Bytes encodeSuccessReply(Value&& result) {
  // The array is moved in behind the envelope byte without a copy; other values go through the
  // general writer.
  if (Bytes* array = result.getIf<Bytes>())
    return encodeByteArrayMessage({kSuccessEnvelope}, std::move(*array));
  return encodeSuccessReply(static_cast<const Value&>(result));
}

Bytes encodeErrorReply(const std::string& code, const std::optional<std::string>& message,
                       const Value& details) {
  MessageWriter writer;
  writer.writeByte(kErrorEnvelope);
  writer.writeValue(Value(code));
  // An absent message is written as null, and decodeReply turns null back into nullopt.
  writer.writeValue(message ? Value(*message) : Value());
  writer.writeValue(details);
  return writer.take();
}

Bytes encodeReply(const MethodReply& reply) {
  switch (reply.kind) {
    case MethodReply::Kind::Success:
      return encodeSuccessReply(reply.result);
    case MethodReply::Kind::Error:
      return encodeErrorReply(reply.errorCode, reply.errorMessage, reply.errorDetails);
    case MethodReply::Kind::NotImplemented:
      break;
  }
  return encodeNotImplementedReply();
}

Bytes encodeReply(MethodReply&& reply) {
  // Only a success result has a payload worth moving; error and not-implemented replies use the
  // const path.
  if (reply.kind == MethodReply::Kind::Success) return encodeSuccessReply(std::move(reply.result));
  return encodeReply(static_cast<const MethodReply&>(reply));
}

MethodReply decodeReply(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return MethodReply::notImplemented();
  MessageReader reader(data, size);
  const std::uint8_t envelope = reader.readByte();
  MethodReply reply;
  if (envelope == kSuccessEnvelope) {
    reply = MethodReply::success(reader.readValue());
  } else if (envelope == kErrorEnvelope) {
    Value code = reader.readValue();
    Value message = reader.readValue();
    Value details = reader.readValue();
    // The values are read first and checked afterwards. A code that is not a string, or a message
    // that is neither a string nor null, rejects the whole reply.
    if (!code.getIf<std::string>()) throw DecodeError("the error code is not a string");
    if (!message.isNull() && !message.getIf<std::string>())
      throw DecodeError("the error message is neither a string nor null");
    std::optional<std::string> text;
    if (auto* s = message.getIf<std::string>()) text = std::move(*s);
    reply = MethodReply::error(std::move(*code.getIf<std::string>()), std::move(text),
                               std::move(details));
  } else {
    throw DecodeError("unknown reply envelope " + std::to_string(envelope));
  }
  reader.expectEnd();
  return reply;
}

MethodReply decodeReply(Bytes&& bytes) {
  // Fast path for a success reply whose result is a byte array, which is taken out of the buffer
  // whole. If takeByteArray gives nothing, the general decoder below reads the reply as usual.
  if (!bytes.empty() && bytes[0] == kSuccessEnvelope)
    if (std::optional<Bytes> array = takeByteArray(bytes, 1))
      return MethodReply::success(Value(std::move(*array)));
  return decodeReply(bytes.data(), bytes.size());
}

std::optional<ByteSpan> findSuccessByteArray(const Bytes& bytes) {
  // Only success replies are searched. An empty reply or an error reply gives nullopt, and so does
  // anything that findByteArray does not find from offset 1.
  if (bytes.empty() || bytes[0] != kSuccessEnvelope) return std::nullopt;
  return findByteArray(bytes, 1);
}

}  // namespace quillet::codec
