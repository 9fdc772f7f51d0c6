/*
 * Fills a PackageInfo from the version and build-number macros compiled into the program.
 */
#include "app/util/package_info.h"

#include "engine/embedding/program_version.h"

namespace quillet {

Task<PackageInfo> PackageInfo::fromPlatform() {
  co_return PackageInfo{QStringLiteral(QUILLET_VERSION_TEXT),
                        QStringLiteral(QUILLET_BUILD_NUMBER_TEXT)};
}

}  // namespace quillet
