/*
 * Finds the settings file, loads it, and resolves the settings' certificate path against that
 * file's folder. When the environment variable is set and not empty, it decides the file.
 */
#include "host/linux/settings_file.h"

#include <cstdlib>
#include <filesystem>

namespace quillet::host {

namespace {

std::filesystem::path settingsFilePath() {
  const char* named = std::getenv("QUILLET_SETTINGS");
  if (named != nullptr && *named != '\0') return named;
  std::error_code error;
  // When the link cannot be read, program is empty, so the file name is left relative to the
  // working directory.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return program.parent_path() / "quillet-settings.json";
}

}  // namespace

std::optional<HostSettings> loadHostSettings() {
  return readHostSettingsFile(settingsFilePath());
}

std::string caCertificatesFile(const HostSettings& settings) {
  if (settings.caCertificates.empty()) return {};
  std::error_code error;
  // When caCertificates is absolute, the / operator yields it alone and the settings folder is
  // dropped.
  const std::filesystem::path file =
      std::filesystem::absolute(settingsFilePath(), error).parent_path() / settings.caCertificates;
  return file.lexically_normal().string();
}

}  // namespace quillet::host
