// Method calls and their replies over the standard message encoding.
//
//   call:           the method name (a string value), then the argument value
//   success reply:  the byte 0, then the result value
//   error reply:    the byte 1, then code (string), message (string or null)
//                   and details (any value)
//   not implemented: the empty message (zero bytes)
//
// Every decoder throws DecodeError on bytes of another shape, trailing bytes
// included.
#pragma once

#include <optional>
#include <string>

#include "engine/codec/standard_codec.h"
#include "engine/codec/value.h"

namespace quillet::codec {

struct MethodCall {
  std::string method;
  Value arguments;
};

// The answer to a call as the caller sees it.
struct MethodReply {
  enum class Kind { Success, Error, NotImplemented };

  static MethodReply success(Value result = {});
  static MethodReply error(std::string code, std::optional<std::string> message = std::nullopt,
                           Value details = {});
  static MethodReply notImplemented();

  Kind kind = Kind::NotImplemented;
  Value result;                             // Success
  std::string errorCode;                    // Error
  std::optional<std::string> errorMessage;  // Error; nullopt travels as null
  Value errorDetails;                       // Error

  friend bool operator==(const MethodReply& a, const MethodReply& b);
};

Bytes encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(const std::uint8_t* data, std::size_t size);
inline MethodCall decodeMethodCall(const Bytes& bytes) {
  return decodeMethodCall(bytes.data(), bytes.size());
}

Bytes encodeSuccessReply(const Value& result);
// The same; a byte array result becomes the reply in its own buffer, not
// copied (encodeByteArrayMessage).
Bytes encodeSuccessReply(Value&& result);
Bytes encodeErrorReply(const std::string& code, const std::optional<std::string>& message,
                       const Value& details);
inline Bytes encodeNotImplementedReply() {
  return {};
}
Bytes encodeReply(const MethodReply& reply);
// The same; a byte array result moves into the message (encodeSuccessReply).
// Encoding a reply on the thread that made its value, rather than on the one
// that answers, keeps a large value off the answering thread: the message is
// then handed on as it is (MethodResult::answerEncoded).
Bytes encodeReply(MethodReply&& reply);

MethodReply decodeReply(const std::uint8_t* data, std::size_t size);
inline MethodReply decodeReply(const Bytes& bytes) {
  return decodeReply(bytes.data(), bytes.size());
}
// The same; a success reply holding a byte array hands the message's buffer
// on as the result instead of copying it (takeByteArray).
MethodReply decodeReply(Bytes&& bytes);
// When bytes are a success reply whose value is a byte array, where that
// array lies in them (findByteArray); otherwise nullopt. The array can be
// used where it lies: neither copied nor moved.
std::optional<ByteSpan> findSuccessByteArray(const Bytes& bytes);

}  // namespace quillet::codec
