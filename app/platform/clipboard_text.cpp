/*
 * Reads the clipboard text through the host's image channel. readClipboardText waits first, then
 * hands readTextOnce to readWindowsClipboard to be retried. readTextOnce turns the host's
 * size-limit error code into ClipboardTextTooLarge.
 */
#include "app/platform/clipboard_text.h"

#include "app/platform/method_channel.h"
#include "app/platform/windows_clipboard.h"
#include "core/errors.h"

namespace quillet {

namespace {

const char kTextTooLargeCode[] = "text_too_large";

Task<std::optional<ReplyBytes>> readTextOnce(qint64 limit) {
  codec::Map arguments;
  arguments.emplace_back(codec::Value(std::string("limit")), codec::Value(std::int64_t(limit)));
  try {
    co_return co_await kImageChannel.invokeMethodForBytes("readText",
                                                          codec::Value(std::move(arguments)));
  } catch (const ChannelError& error) {
    // Only the size-limit code is translated, carrying the limit asked for. Every other channel
    // error is rethrown unchanged to the caller.
    if (error.code() == QLatin1String(kTextTooLargeCode)) throw ClipboardTextTooLarge(limit);
    throw;
  }
}

}  // namespace

ClipboardTextTooLarge::ClipboardTextTooLarge(qint64 limit)
    : AppError(QStringLiteral("The clipboard text is larger than %1 bytes").arg(limit)) {}

Task<std::optional<ReplyBytes>> readClipboardText(std::function<bool()> isCurrent, qint64 limit) {
  co_await waitBeforeClipboardRead(kClipboardTextFirstWait);
  co_return co_await readWindowsClipboard<ReplyBytes>([limit] { return readTextOnce(limit); },
                                                      std::move(isCurrent));
}

}  // namespace quillet
