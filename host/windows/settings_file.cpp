#include "host/windows/settings_file.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

namespace quillet::host {

namespace {

std::wstring settingsFilePath() {
  std::wstring named(32768, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"QUILLET_SETTINGS", named.data(), DWORD(named.size()));
  if (length > 0 && length < named.size()) return named.substr(0, length);
  std::wstring program(32768, L'\0');
  const DWORD programLength = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
  program.resize(programLength);
  const std::size_t slash = program.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? std::wstring() : program.substr(0, slash + 1)) +
         L"quillet-settings.json";
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<HostSettings> LoadHostSettings() {
  const std::wstring path = settingsFilePath();
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return HostSettings();
  std::unique_ptr<FILE, FileCloser> file(_wfopen(path.c_str(), L"rb"));
  if (!file) return std::nullopt;
  std::string json;
  char chunk[4096];
  std::size_t read = 0;
  // A settings file is small; one that is not is no settings file.
  while ((read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    json.append(chunk, read);
    if (json.size() > (1u << 20)) return std::nullopt;
  }
  if (std::ferror(file.get())) return std::nullopt;
  return ParseHostSettings(json);
}

}  // namespace quillet::host
