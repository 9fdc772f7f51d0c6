// readClipboardText: the clipboard's plain text, after a first wait of 60 ms
// and with the retries of readWindowsClipboard.
//
// The host reads it ("readText" on the image channel, method_channel.h) on a
// thread of its own, so that an owner that is slow, silent or sends a huge
// text never holds the event loop: it asks for a text only when the owner
// offers one, and answers "Clipboard error" for a read during which the
// owner changed, which is retried like any other. The text comes as the
// owner's UTF-8 bytes, not decoded here, and where the host's reply brought
// them (ReplyBytes): the event loop neither copies nor reads a large text,
// which whoever takes it in does off the event loop, if at all.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "app/platform/platform_channel.h"
#include "core/errors.h"
#include "core/task.h"

namespace quillet {

inline constexpr std::chrono::milliseconds kClipboardTextFirstWait{60};

// The clipboard holds a text longer than the limit the read was given. The
// host tells this from the owner's size claim before it reads the text,
// whenever the owner makes one.
class ClipboardTextTooLarge : public AppError {
 public:
  explicit ClipboardTextTooLarge(qint64 limit);
  QString kind() const override { return QStringLiteral("ClipboardTextTooLarge"); }
};

// The UTF-8 bytes of the clipboard's text (they may hold invalid sequences,
// as the owner gave them), or nothing when it holds no text. limit: the most
// bytes wanted; a longer text fails with ClipboardTextTooLarge. Other
// failures are readWindowsClipboard's.
Task<std::optional<ReplyBytes>> readClipboardText(std::function<bool()> isCurrent, qint64 limit);

}  // namespace quillet
