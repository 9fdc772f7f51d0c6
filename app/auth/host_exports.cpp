#include "app/auth/host_exports.h"

#include <dlfcn.h>

namespace quillet {

MissingHostExport::MissingHostExport(const char* name)
    : AppError(QStringLiteral("Failed to lookup symbol '%1' in the running program")
                   .arg(QLatin1String(name))) {}

void* findHostExport(const char* name) {
  // The program and what it loaded globally; the app module itself keeps its
  // own symbols hidden, so only the host's export can match.
  void* function = dlsym(RTLD_DEFAULT, name);
  if (!function) throw MissingHostExport(name);
  return function;
}

}  // namespace quillet
