// BinaryMessenger: named channels that carry byte messages between the app
// code and the host side (the host program and the plug-ins).
//
// A message sent on a channel goes to the one handler set for that channel on
// the other side; the handler answers it through the reply it is given. The
// contract every implementation keeps:
//   - every message is answered exactly once: a channel without a handler
//     answers the empty message, a handler that drops its reply without
//     calling it answers the empty message too, and a second answer is
//     ignored;
//   - handlers and reply callbacks run on the thread of the event loop, never
//     inside the send() or reply call that caused them (so a handler may do
//     more work after answering, and a caller may send again from its reply
//     callback);
//   - a message is delivered to the handler that is set when it arrives, not
//     when it was sent.
// The empty message is the "not implemented" answer of the method encoding
// (method_codec.h), which is why the messenger itself answers with it.
//
// Plain C++17: the app code receives this interface from the engine, and the
// Windows host uses it too.
#pragma once

#include <functional>
#include <string>

#include "engine/codec/value.h"

namespace quillet::codec {

// Answers one message. Copies share one answer: only the first call counts.
using BinaryReply = std::function<void(Bytes reply)>;

// Receives one message and the means to answer it.
using BinaryMessageHandler = std::function<void(Bytes message, BinaryReply reply)>;

class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // Sends message on channel; onReply (may be empty) receives the answer.
  virtual void send(const std::string& channel, Bytes message, BinaryReply onReply) = 0;

  // Sets the handler of channel, replacing the earlier one; an empty handler
  // removes it.
  virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace quillet::codec
