// The deployment settings file of the Windows host: the file named by the
// environment variable QUILLET_SETTINGS, else "quillet-settings.json" beside
// the program (cloud/deployment_settings.h describes its content).
#pragma once

#include <optional>

#include "host/common/host_settings.h"

namespace quillet::host {

// The settings; the defaults when the file does not exist; nothing when it
// exists but cannot be read or parsed. Extra certificate authorities are not
// used here: WinHTTP trusts the system's certificate store.
std::optional<HostSettings> loadHostSettings();

}  // namespace quillet::host
