// PackageInfo: the running program's version and build number.
//
// Both come from the build: the project's VERSION and QUILLET_BUILD_NUMBER
// in the top-level CMakeLists.txt are the one place they are set, and the
// hosts take the same values (engine/embedding/program_version.h.in), so the
// About section shows the version the program's own version block gives.
#pragma once

#include <QString>

#include "core/task.h"

namespace quillet {

struct PackageInfo {
  QString version;      // "1.2.3"
  QString buildNumber;  // "42"; may be empty

  // The information of the running program.
  static Task<PackageInfo> fromPlatform();
};

}  // namespace quillet
