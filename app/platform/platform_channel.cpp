/*
 * Bridges app code to a binary messenger as method calls. An outgoing call encodes the method and
 * arguments, waits on a Completer for the reply bytes and decodes them into a value, a
 * ChannelError or a MissingHandlerError. invokeMethodForBytes instead keeps a byte-array reply
 * inside its buffer. An incoming call goes through a wrapper installed on the messenger, which
 * runs the app's coroutine detached and answers with its outcome. The messenger is the channel's
 * own when set, else appMessenger(), looked up at each use.
 */
#include "app/platform/platform_channel.h"

#include "app/platform/engine_binding.h"
#include "core/completer.h"
#include "engine/codec/method_channel.h"

namespace quillet {

namespace {

QString describeChannelError(const QString& code, const std::optional<QString>& message,
                             const codec::Value& details) {
  // The message reads "null" when absent, so code "busy" with no message starts "busy, null, "
  // before the details' display string.
  return code + QStringLiteral(", ") + message.value_or(QStringLiteral("null")) +
         QStringLiteral(", ") + toQString(codec::toDisplayString(details));
}

// Runs the app's handler for one call and answers it with the outcome.
Task<void> answerCall(PlatformChannel::Handler handler, codec::MethodCall call,
                      std::unique_ptr<codec::MethodResult> result) {
  // Each kind of failure maps to its own reply. A ChannelError keeps its code, message and
  // details, and a MissingHandlerError becomes not-implemented. Any other std::exception becomes
  // code "error" with its description.
  try {
    codec::Value value = co_await handler(std::move(call));
    result->success(value);
  } catch (const ChannelError& error) {
    std::optional<std::string> message;
    if (error.errorMessage()) message = error.errorMessage()->toStdString();
    result->error(error.code().toStdString(), message, error.details());
  } catch (const MissingHandlerError&) {
    result->notImplemented();
  } catch (const std::exception& error) {
    result->error("error", describeError(error).toStdString());
  }
}

// Sends a call on channel and gives the reply's bytes.
Task<codec::Bytes> sendCall(codec::BinaryMessenger& messenger, const std::string& channel,
                            const std::string& method, codec::Value arguments) {
  Completer<codec::Bytes> completer;
  // The callback captures the completer by value, so it outlives this function's frame. The
  // returned task resumes when the reply arrives.
  messenger.send(channel, codec::encodeMethodCall({method, std::move(arguments)}),
                 [completer](codec::Bytes reply) mutable { completer.complete(std::move(reply)); });
  return completer.task();
}

// The value of a reply to method on channel, or its failure.
codec::Value valueOf(const std::string& channel, const std::string& method, codec::Bytes bytes) {
  codec::MethodReply reply;
  try {
    // Malformed reply bytes become a FormatError naming the method and channel, instead of the
    // codec's own error type.
    reply = codec::decodeReply(std::move(bytes));
  } catch (const codec::DecodeError& error) {
    throw FormatError(QStringLiteral("Invalid reply to %1 on channel %2: %3")
                          .arg(toQString(method), toQString(channel), toQString(error.what())));
  }
  switch (reply.kind) {
    case codec::MethodReply::Kind::Success:
      return std::move(reply.result);
    case codec::MethodReply::Kind::Error: {
      std::optional<QString> message;
      if (reply.errorMessage) message = toQString(*reply.errorMessage);
      throw ChannelError(toQString(reply.errorCode), message, std::move(reply.errorDetails));
    }
    case codec::MethodReply::Kind::NotImplemented:
      // Not-implemented falls through to the throw after the switch, as would any kind the switch
      // does not list.
      break;
  }
  throw MissingHandlerError(method, channel);
}

}  // namespace

ChannelError::ChannelError(QString code, std::optional<QString> message, codec::Value details)
    : AppError(describeChannelError(code, message, details)),
      code_(std::move(code)),
      errorMessage_(std::move(message)),
      details_(std::move(details)) {}

MissingHandlerError::MissingHandlerError(const std::string& method, const std::string& channel)
    : AppError(QStringLiteral("No implementation found for method %1 on channel %2")
                   .arg(toQString(method), toQString(channel))) {}

// An explicit messenger_ wins. Otherwise the app-wide messenger is looked up on every call, so one
// installed or bound later is picked up.
codec::BinaryMessenger* PlatformChannel::reachableMessenger() const {
  return messenger_ ? messenger_ : appMessenger();
}

codec::BinaryMessenger& PlatformChannel::messenger() const {
  codec::BinaryMessenger* messenger = reachableMessenger();
  // With no messenger at all, sending or installing a handler fails with StateError, while
  // removeMethodCallHandler does nothing.
  if (!messenger) throw StateError(QStringLiteral("No engine is bound to the app code"));
  return *messenger;
}

Task<codec::Value> PlatformChannel::invokeMethod(std::string method, codec::Value arguments) const {
  // The channel object may be gone once the reply comes: only its name is
  // used from then on.
  const std::string channel = name_;
  codec::Bytes reply = co_await sendCall(messenger(), channel, method, std::move(arguments));
  co_return valueOf(channel, method, std::move(reply));
}

Task<std::optional<ReplyBytes>> PlatformChannel::invokeMethodForBytes(
    std::string method, codec::Value arguments) const {
  const std::string channel = name_;
  codec::Bytes reply = co_await sendCall(messenger(), channel, method, std::move(arguments));
  // ReplyBytes takes the whole reply buffer and the span of the payload within it, so the bytes
  // are never decoded into a value.
  if (const std::optional<codec::ByteSpan> span = codec::findSuccessByteArray(reply))
    co_return ReplyBytes(std::move(reply), *span);
  // Any other reply is decoded normally. An error reply throws from valueOf, a null success means
  // no data, and any other success value falls to the TypeError below.
  if (valueOf(channel, method, std::move(reply)).isNull()) co_return std::nullopt;
  throw TypeError(QStringLiteral("%1 on channel %2 answered neither bytes nor null")
                      .arg(toQString(method), toQString(channel)));
}

void PlatformChannel::setMethodCallHandler(Handler handler) const {
  codec::BinaryMessenger& target = messenger();
  // An empty handler clears the channel's entry instead of installing a wrapper around nothing.
  if (!handler) {
    target.setMessageHandler(name_, nullptr);
    return;
  }
  // The lambda holds its own copy of the name and the moved handler, so it stays usable after this
  // channel object is gone.
  target.setMessageHandler(name_, [name = name_, handler = std::move(handler)](
                                      codec::Bytes message, codec::BinaryReply reply) {
    codec::dispatchMethodCall(
        name, std::move(message), std::move(reply),
        [&handler](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          // The handler's coroutine is detached so the messenger's callback returns at once.
          // answerCall replies later through the result it owns.
          detach(answerCall(handler, call, std::move(result)));
        });
  });
}

void PlatformChannel::removeMethodCallHandler() const {
  if (codec::BinaryMessenger* target = reachableMessenger())
    target->setMessageHandler(name_, nullptr);
}

// Copies the bytes into a codec byte vector; an empty array gives an empty Bytes value.
codec::Value toValue(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  return codec::Value(codec::Bytes(data, data + bytes.size()));
}

codec::Value toValue(const QString& text) {
  return codec::Value(text.toStdString());
}

// Only a Bytes value converts; text, numbers or null give nullopt.
std::optional<QByteArray> toByteArray(const codec::Value& value) {
  const codec::Bytes* bytes = value.getIf<codec::Bytes>();
  if (!bytes) return std::nullopt;
  return QByteArray(reinterpret_cast<const char*>(bytes->data()),
                    static_cast<qsizetype>(bytes->size()));
}

// Passing the explicit size keeps embedded NUL bytes instead of stopping at the first one.
QString toQString(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace quillet
