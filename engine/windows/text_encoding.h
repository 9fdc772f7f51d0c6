// Strict conversions between the system's UTF-16 and the UTF-8 of the
// channels: text that is not valid in its encoding (an unpaired surrogate,
// a broken byte sequence) gives nothing rather than replacement characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::engine::windows {

std::optional<std::string> toUtf8(std::wstring_view text);
std::optional<std::wstring> toUtf16(std::string_view text);

}  // namespace quillet::engine::windows
