// readWindowsClipboard: one clipboard read, retried while the clipboard is
// held by another program and the change that started the read is current.
//
// Before every attempt isCurrent() is asked; false ends the read with
// nothing. An attempt that yields a result (nothing included) ends the read.
// Only a ChannelError whose code is exactly "Clipboard error" is retried,
// after the next wait of kClipboardRetrySchedule; every other failure reaches
// the caller at once, unchanged. After the ninth failed attempt (eight waits,
// 3,120 ms in all) the read gives up with nothing and one warning line.
#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

#include "app/platform/platform_channel.h"
#include "core/task.h"

namespace quillet {

inline constexpr std::array<std::chrono::milliseconds, 8> kClipboardRetrySchedule{
    std::chrono::milliseconds(40),  std::chrono::milliseconds(80),  std::chrono::milliseconds(150),
    std::chrono::milliseconds(250), std::chrono::milliseconds(400), std::chrono::milliseconds(600),
    std::chrono::milliseconds(800), std::chrono::milliseconds(800)};

// The one code that makes a read try again.
inline const QString kClipboardErrorCode = QStringLiteral("Clipboard error");

// The waits of the clipboard reads (the retries and the text read's first
// wait): a timer on the event loop, unless a test replaced it.
using ClipboardWait = std::function<Task<void>(std::chrono::milliseconds)>;
Task<void> waitBeforeClipboardRead(std::chrono::milliseconds duration);

// For tests: every clipboard wait goes to wait while the object lives.
class ScopedClipboardWait {
 public:
  explicit ScopedClipboardWait(ClipboardWait wait);
  ~ScopedClipboardWait();
  ScopedClipboardWait(const ScopedClipboardWait&) = delete;
  ScopedClipboardWait& operator=(const ScopedClipboardWait&) = delete;

 private:
  ClipboardWait previous_;
};

// Writes the warning of a read that gave up after its last "Clipboard error".
void warnClipboardUnreadable(const ChannelError& lastError);

template <typename T>
Task<std::optional<T>> readWindowsClipboard(std::function<Task<std::optional<T>>()> read,
                                            std::function<bool()> isCurrent) {
  std::size_t waits = 0;
  for (;;) {
    if (!isCurrent()) co_return std::nullopt;
    std::optional<ChannelError> failure;
    try {
      co_return co_await read();
    } catch (const ChannelError& error) {
      if (error.code() != kClipboardErrorCode) throw;
      failure = error;
    }
    if (waits == kClipboardRetrySchedule.size()) {
      warnClipboardUnreadable(*failure);
      co_return std::nullopt;
    }
    co_await waitBeforeClipboardRead(kClipboardRetrySchedule[waits++]);
  }
}

}  // namespace quillet
