#include "app/util/package_info.h"

namespace quillet {

Task<PackageInfo> PackageInfo::fromPlatform() {
  co_return PackageInfo{QStringLiteral(QUILLET_VERSION), QStringLiteral(QUILLET_BUILD_NUMBER)};
}

}  // namespace quillet
