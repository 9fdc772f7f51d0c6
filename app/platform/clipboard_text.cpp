#include "app/platform/clipboard_text.h"

#include "app/platform/method_channel.h"
#include "app/platform/windows_clipboard.h"
#include "core/errors.h"

namespace quillet {

namespace {

const char kTextTooLargeCode[] = "text_too_large";

Task<std::optional<QByteArray>> readTextOnce(qint64 limit) {
  codec::Map arguments;
  arguments.emplace_back(codec::Value(std::string("limit")), codec::Value(std::int64_t(limit)));
  codec::Value reply;
  try {
    reply = co_await kImageChannel.invokeMethod("readText", codec::Value(std::move(arguments)));
  } catch (const ChannelError& error) {
    if (error.code() == QLatin1String(kTextTooLargeCode)) throw ClipboardTextTooLarge(limit);
    throw;
  }
  if (reply.isNull()) co_return std::nullopt;
  std::optional<QByteArray> text = toByteArray(reply);
  if (!text) throw TypeError(QStringLiteral("readText answered neither bytes nor null"));
  co_return text;
}

}  // namespace

ClipboardTextTooLarge::ClipboardTextTooLarge(qint64 limit)
    : AppError(QStringLiteral("The clipboard text is larger than %1 bytes").arg(limit)) {}

Task<std::optional<QByteArray>> readClipboardText(std::function<bool()> isCurrent, qint64 limit) {
  co_await waitBeforeClipboardRead(kClipboardTextFirstWait);
  co_return co_await readWindowsClipboard<QByteArray>([limit] { return readTextOnce(limit); },
                                                      std::move(isCurrent));
}

}  // namespace quillet
