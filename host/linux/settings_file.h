// The deployment settings file of the X11 host: the file named by the
// environment variable QUILLET_SETTINGS, else "quillet-settings.json" beside
// the program (cloud/deployment_settings.h describes its content).
#pragma once

#include <optional>
#include <string>

#include "host/common/host_settings.h"

namespace quillet::host {

// The settings; the defaults when the file does not exist; nothing when it
// exists but cannot be read or parsed.
std::optional<HostSettings> loadHostSettings();

// The settings' extra certificate authorities as a path: "caCertificates" is
// relative to the settings file unless absolute. Empty when there are none.
std::string caCertificatesFile(const HostSettings& settings);

}  // namespace quillet::host
