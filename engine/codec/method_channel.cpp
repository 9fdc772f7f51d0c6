/*
 * Implements the answering side and the calling side of a method channel over a BinaryMessenger.
 * dispatchMethodCall decodes each incoming message and hands the handler a MethodResult that owns
 * the messenger's reply; whichever of success, error, notImplemented or the destructor comes first
 * sends the only answer. invokeMethod encodes the call and decodes the answer before passing it
 * on.
 */
#include "engine/codec/method_channel.h"

#include <cstdio>

namespace quillet::codec {

// A result that is dropped unanswered answers "not implemented" here; if it was already answered,
// answer() ignores this.
MethodResult::~MethodResult() {
  notImplemented();
}

void MethodResult::answer(Bytes message) {
  if (answered_) return;
  answered_ = true;
  if (reply_) reply_(std::move(message));
}

void MethodResult::success(const Value& result) {
  // Checking first skips encoding a reply that answer() would throw away.
  if (!answered_) answer(encodeSuccessReply(result));
}

void MethodResult::success(Value&& result) {
  if (!answered_) answer(encodeSuccessReply(std::move(result)));
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const Value& details) {
  if (!answered_) answer(encodeErrorReply(code, message, details));
}

void MethodResult::notImplemented() {
  answer(encodeNotImplementedReply());
}

void dispatchMethodCall(const std::string& channel, Bytes message, BinaryReply reply,
                        const MethodCallHandler& handler) {
  MethodCall call;
  try {
    call = decodeMethodCall(message);
  } catch (const DecodeError&) {
    std::fprintf(stderr, "Unable to construct method call from message on channel %s\n",
                 channel.c_str());
    std::fflush(stderr);
    // The empty message is the "not implemented" reply, so the sender still gets exactly one
    // answer.
    reply({});
    return;
  }
  // The handler takes ownership of the result, so it may answer later; if it drops the result, the
  // destructor answers.
  handler(call, std::make_unique<MethodResult>(std::move(reply)));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
  if (!handler) {
    messenger_->setMessageHandler(name_, nullptr);
    return;
  }
  messenger_->setMessageHandler(
      name_, [name = name_, handler = std::move(handler)](Bytes message, BinaryReply reply) {
        dispatchMethodCall(name, std::move(message), std::move(reply), handler);
      });
}

void MethodChannel::invokeMethod(const std::string& method, const Value& arguments,
                                 std::function<void(std::optional<MethodReply>)> onReply) const {
  BinaryReply binary;
  if (onReply) {
    binary = [onReply = std::move(onReply)](Bytes reply) {
      std::optional<MethodReply> decoded;
      try {
        // If the reply fails to decode, decoded stays nullopt and the callback is still called.
        decoded = decodeReply(std::move(reply));
      } catch (const DecodeError&) {
      }
      onReply(std::move(decoded));
    };
  }
  messenger_->send(name_, encodeMethodCall({method, arguments}), std::move(binary));
}

}  // namespace quillet::codec
