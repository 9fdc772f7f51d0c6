/*
 * Gets the thread's preferred UI language names with a size query followed by a fill call, then
 * splits the returned zero-separated list into strings.
 */
#include "engine/windows/ui_languages.h"

#include <windows.h>

namespace quillet::engine::windows {

std::vector<std::wstring> preferredUiLanguages() {
  const DWORD flags = MUI_LANGUAGE_NAME | MUI_MERGE_USER_FALLBACK | MUI_MERGE_SYSTEM_FALLBACK;
  ULONG count = 0;
  ULONG size = 0;
  if (!GetThreadPreferredUILanguages(flags, &count, nullptr, &size) || size == 0) return {};
  std::wstring buffer(size, L'\0');
  if (!GetThreadPreferredUILanguages(flags, &count, buffer.data(), &size)) return {};
  // A multi-string: names separated by zeros, ended by an empty one.
  std::vector<std::wstring> languages;
  // Stops at the first empty name, which ends the list; "en-US\0de-DE\0\0" yields two names.
  for (std::size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
    const std::size_t end = buffer.find(L'\0', at);
    if (end == std::wstring::npos) break;
    languages.push_back(buffer.substr(at, end - at));
    at = end + 1;
  }
  return languages;
}

}  // namespace quillet::engine::windows
