/*
 * Finds the host's settings file and passes it to readHostSettingsFile. A non-empty
 * QUILLET_SETTINGS that fits the 32768-character buffer names the file; otherwise the file sits in
 * the program's directory.
 */
#include "host/windows/settings_file.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace quillet::host {

namespace {

std::wstring settingsFilePath() {
  std::wstring named(32768, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(L"QUILLET_SETTINGS", named.data(), DWORD(named.size()));
  if (length > 0 && length < named.size()) return named.substr(0, length);
  std::wstring program(32768, L'\0');
  const DWORD programLength = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
  program.resize(programLength);
  // Without a separator in the module path, the bare file name is returned.
  const std::size_t slash = program.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? std::wstring() : program.substr(0, slash + 1)) +
         L"quillet-settings.json";
}

}  // namespace

std::optional<HostSettings> loadHostSettings() {
  return readHostSettingsFile(std::filesystem::path(settingsFilePath()));
}

}  // namespace quillet::host
