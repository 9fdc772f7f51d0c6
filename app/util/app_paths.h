// The folders the app keeps its files in. Both are asked for afresh at every
// call, so a change of the environment takes effect at once; neither is made
// here (whoever writes into one makes it).
#pragma once

#include <QString>

#include <optional>

namespace quillet {

// The application-support folder: "com.vessant.orrel/quillet_desk" under the
// user's data folder ($XDG_DATA_HOME, or ~/.local/share when that is unset or
// not an absolute path). Preferences, the image cache and (by default) the
// database live here.
QString applicationSupportDirectory();

// The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents), or
// std::nullopt when the system has none (no home folder).
std::optional<QString> documentsDirectory();

}  // namespace quillet
