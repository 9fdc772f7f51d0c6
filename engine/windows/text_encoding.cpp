/*
 * Converts between UTF-16 and UTF-8 with the Windows API in two passes: the first call measures
 * the output, the second fills a buffer of exactly that size. Invalid input makes the measuring
 * call fail, so nullopt comes back instead of replacement characters.
 */
#include "engine/windows/text_encoding.h"

#include <windows.h>

#include <climits>

namespace quillet::engine::windows {

std::optional<std::string> toUtf8(std::wstring_view text) {
  if (text.empty()) return std::string();
  // The API takes an int length, so longer views are refused rather than truncated.
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = int(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr,
                                       0, nullptr, nullptr);
  // Zero means failure here, since empty input has already returned.
  if (size <= 0) return std::nullopt;
  std::string result(std::size_t(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, result.data(), size,
                          nullptr, nullptr) != size)
    return std::nullopt;
  return result;
}

std::optional<std::wstring> toUtf16(std::string_view text) {
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = int(text.size());
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring result(std::size_t(size), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, result.data(),
                          size) != size)
    return std::nullopt;
  return result;
}

}  // namespace quillet::engine::windows
