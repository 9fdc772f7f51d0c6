/*
 * Keeps one process-wide clipboard wait that waitBeforeClipboardRead uses, lets
 * ScopedClipboardWait swap it in and put back the earlier one, and writes the warning of a read
 * that gave up.
 */
#include "app/platform/windows_clipboard.h"

#include "app/util/logger.h"
#include "core/awaitables.h"

namespace quillet {

namespace {
ClipboardWait& currentWait() {
  static ClipboardWait wait;
  return wait;
}
}  // namespace

Task<void> waitBeforeClipboardRead(std::chrono::milliseconds duration) {
  // With no wait set by a test the function is empty, and the event loop's delay is used.
  if (const ClipboardWait wait = currentWait()) {
    co_await wait(duration);
  } else {
    co_await delay(duration);
  }
}

// Each scope keeps the wait it replaced, so nested scopes undo in reverse order.
ScopedClipboardWait::ScopedClipboardWait(ClipboardWait wait)
    : previous_(std::exchange(currentWait(), std::move(wait))) {}

ScopedClipboardWait::~ScopedClipboardWait() {
  currentWait() = std::move(previous_);
}

void warnClipboardUnreadable(const ChannelError& lastError) {
  appLogger().warning(QStringLiteral("Unable to read the Windows clipboard: %1 (%2)")
                          .arg(lastError.errorMessage().value_or(QStringLiteral("null")),
                               toQString(codec::toDisplayString(lastError.details()))));
}

}  // namespace quillet
