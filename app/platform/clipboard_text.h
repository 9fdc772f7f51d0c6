// readClipboardText: the clipboard's plain text through the toolkit's own
// clipboard access, after a first wait of 60 ms and with the retries of
// readWindowsClipboard. Nothing when the clipboard holds no text.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "core/task.h"

namespace quillet {

inline constexpr std::chrono::milliseconds kClipboardTextFirstWait{60};

Task<std::optional<QString>> readClipboardText(std::function<bool()> isCurrent);

}  // namespace quillet
