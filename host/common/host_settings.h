// The deployment settings the host's exports need, read without Qt: the OAuth
// token endpoint of the desktop sign-in, the identity service's address
// (the proxy export asks the system's proxy resolver for it) and the extra
// certificate authorities. The file's format is the cloud kit's
// (cloud/deployment_settings.h); everything else in it is passed over.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::host {

struct HostSettings {
  std::string tokenEndpoint = "https://oauth2.googleapis.com/token";
  std::string identityToolkitUrl = "https://identitytoolkit.googleapis.com/v1";
  // "caCertificates" as written in the file (a path relative to the file, or
  // absolute); empty when absent.
  std::string caCertificates;
};

// The settings in json, or nothing when it is not a JSON object, when
// "google" or "firebase" is present and not an object, or when one of the
// three values is present and not a text (null counts as absent). Keys
// missing keep their defaults.
std::optional<HostSettings> parseHostSettings(std::string_view json);

// The settings in the file at path: the defaults when there is no such file;
// nothing when it exists but cannot be read, is larger than 1 MiB (no
// settings file is) or holds no settings (parseHostSettings).
std::optional<HostSettings> readHostSettingsFile(const std::filesystem::path& path);

}  // namespace quillet::host
