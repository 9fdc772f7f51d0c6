// MethodChannel: the host side of a named channel with the standard method
// encoding, as the host program and the plug-ins use it.
//
// The handler receives each decoded call with a MethodResult through which it
// answers exactly once: success, error or not implemented. A MethodResult
// destroyed without an answer answers "not implemented"; a second answer is
// ignored. A message that does not decode as a method call is answered with
// the empty (not implemented) reply, and "Unable to construct method call from
// message on channel <name>" is written to standard error.
//
// invokeMethod sends a call the other way and hands the decoded reply to a
// callback. Plain C++17.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/codec/binary_messenger.h"
#include "engine/codec/method_codec.h"

namespace quillet::codec {

class MethodResult {
 public:
  explicit MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}
  ~MethodResult();
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void success(const Value& result = {});
  // A byte array result travels without a copy (encodeSuccessReply).
  void success(Value&& result);
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const Value& details = {});
  void notImplemented();
  // Answers with a reply encoded beforehand (encodeReply), such as one
  // encoded on the thread that read its value: it is handed on as it is.
  void answerEncoded(Bytes reply) { answer(std::move(reply)); }

  bool isAnswered() const { return answered_; }

 private:
  void answer(Bytes message);

  BinaryReply reply_;
  bool answered_ = false;
};

using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

class MethodChannel {
 public:
  // The messenger must outlive the channel's handler registration.
  MethodChannel(BinaryMessenger* messenger, std::string name)
      : messenger_(messenger), name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Sets the call handler, replacing the earlier one; an empty handler
  // removes it (calls then get the empty reply from the messenger).
  void setMethodCallHandler(MethodCallHandler handler) const;

  // Sends a call; onReply (may be empty) receives the reply. An answer that
  // does not decode reaches onReply as nullopt.
  void invokeMethod(const std::string& method, const Value& arguments,
                    std::function<void(std::optional<MethodReply>)> onReply = {}) const;

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

// Decodes message as a method call and passes it to handler with a result
// that answers through reply; what the handler of a MethodChannel does, for
// callers that keep their own binary handler (the app's channels).
void dispatchMethodCall(const std::string& channel, Bytes message, BinaryReply reply,
                        const MethodCallHandler& handler);

}  // namespace quillet::codec
