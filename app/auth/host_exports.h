// The two functions the host program exports for the app (C linkage, found
// by name in the running program; engine/embedding/host_exports.h declares
// them). Both block for a network exchange: call them on a thread of their
// own, never on the event loop.
#pragma once

#include "core/errors.h"
#include "engine/embedding/host_exports.h"

namespace quillet {

using ExchangeGoogleTokenFunction = decltype(&::QuilletExchangeGoogleToken);
using ConfigureFirebaseProxyFunction = decltype(&::QuilletConfigureFirebaseProxy);
using engine::kConfigureFirebaseProxyExport;
using engine::kExchangeGoogleTokenExport;

// The running program does not export the function looked for.
class MissingHostExport : public AppError {
 public:
  explicit MissingHostExport(const char* name);
  QString kind() const override { return QStringLiteral("ArgumentError"); }
};

// The exported function `name` of the running program, looked up anew at each
// call; throws MissingHostExport when there is none. Any thread.
void* findHostExport(const char* name);

template <typename Function>
Function hostExport(const char* name) {
  return reinterpret_cast<Function>(findHostExport(name));
}

}  // namespace quillet
