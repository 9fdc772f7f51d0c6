/*
 * Reads one DWORD from the current user's Personalize theme key, giving nothing when the read
 * fails, including a missing or non-DWORD value.
 */
#include "host/windows/personalize.h"

namespace quillet::host {

std::optional<DWORD> readPersonalizeValue(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", name,
      RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

}  // namespace quillet::host
