// PlatformChannel: the app's side of a named channel with the standard method
// encoding, over a given messenger or else the app's (engine_binding.h).
//
// invokeMethod sends a call and gives the reply's value as a Task; the other
// two kinds of reply are failures: an error reply is a ChannelError with the
// code, message (may be null) and details the handler sent, and the empty
// reply (no handler on the channel, or a method the handler does not know) is
// a MissingHandlerError. A call the app answers itself goes to the handler of
// setMethodCallHandler.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "core/errors.h"
#include "core/task.h"
#include "engine/codec/binary_messenger.h"
#include "engine/codec/method_codec.h"

namespace quillet {

// An error reply of a channel: the platform's error with a code, a message
// that may be null, and details (any value, usually null).
class ChannelError : public AppError {
 public:
  ChannelError(QString code, std::optional<QString> message, codec::Value details = {});
  QString kind() const override { return QStringLiteral("ChannelError"); }

  const QString& code() const { return code_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  const codec::Value& details() const { return details_; }

 private:
  QString code_;
  std::optional<QString> errorMessage_;
  codec::Value details_;
};

// The empty reply: nobody on the other side implements the method.
class MissingHandlerError : public AppError {
 public:
  MissingHandlerError(const std::string& method, const std::string& channel);
  QString kind() const override { return QStringLiteral("MissingHandlerError"); }
};

// A byte array of a channel's reply, left where the reply brought it: in the
// reply's own buffer, which this object owns. Nothing of it is moved or
// copied on the way, so that a large one (a clipboard text of hundreds of
// megabytes) costs the event loop nothing; bytes() views it while the object
// lives. Move-only: a copy would copy the whole reply.
class ReplyBytes {
 public:
  ReplyBytes(codec::Bytes reply, codec::ByteSpan span) : reply_(std::move(reply)), span_(span) {}
  ReplyBytes(ReplyBytes&&) = default;
  ReplyBytes& operator=(ReplyBytes&&) = default;

  QByteArrayView bytes() const {
    return QByteArrayView(reply_.data() + span_.offset, qsizetype(span_.size));
  }
  qsizetype size() const { return qsizetype(span_.size); }
  bool isEmpty() const { return span_.size == 0; }

 private:
  codec::Bytes reply_;
  codec::ByteSpan span_;
};

class PlatformChannel {
 public:
  // Answers one call: its value becomes the success reply. Throwing a
  // ChannelError gives that error reply, a MissingHandlerError the empty
  // reply, any other failure the error reply with the code "error" and the
  // failure's text.
  using Handler = std::function<Task<codec::Value>(codec::MethodCall call)>;

  // Over `messenger`; without one, over the app's messenger at each call.
  explicit PlatformChannel(std::string name, codec::BinaryMessenger* messenger = nullptr)
      : name_(std::move(name)), messenger_(messenger) {}
  const std::string& name() const { return name_; }

  // Fails with ChannelError, MissingHandlerError, FormatError (a reply that
  // does not decode) or StateError (no messenger: none given, no engine bound).
  Task<codec::Value> invokeMethod(std::string method, codec::Value arguments = {}) const;
  // The same for a method whose value is a byte array or null: the array as
  // it lies in the reply (ReplyBytes), nullopt for null. Fails as
  // invokeMethod does, and with TypeError for a value of another kind.
  Task<std::optional<ReplyBytes>> invokeMethodForBytes(std::string method,
                                                       codec::Value arguments = {}) const;

  // Sets the handler of calls to the app, replacing the earlier one; an
  // empty handler removes it. Throws StateError without a messenger.
  void setMethodCallHandler(Handler handler) const;
  // Removes that handler; nothing when there is no messenger to remove it
  // from (the engine has gone).
  void removeMethodCallHandler() const;

 private:
  // The given messenger, else the app's; null when there is neither.
  codec::BinaryMessenger* reachableMessenger() const;
  codec::BinaryMessenger& messenger() const;

  std::string name_;
  codec::BinaryMessenger* messenger_;
};

// Conversions between the app's Qt types and channel values.
codec::Value toValue(const QByteArray& bytes);
codec::Value toValue(const QString& text);
// The bytes of a byte-array value; nullopt for any other kind.
std::optional<QByteArray> toByteArray(const codec::Value& value);
QString toQString(const std::string& utf8);

}  // namespace quillet
