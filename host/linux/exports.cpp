// The host's two exports (host/common/host_exports.h) on X11: the app finds
// them with dlsym(RTLD_DEFAULT, ...). The executable is linked with its
// symbols exported, and these are compiled into it directly so that the
// linker keeps them although nothing in the program calls them.
#include <cstdint>

#include "host/common/host_exports.h"
#include "host/common/winhttp_errors.h"
#include "host/linux/settings_file.h"
#include "host/linux/system_proxy.h"
#include "host/linux/token_exchange.h"

extern "C" std::int32_t QuilletExchangeGoogleToken(const std::uint8_t* body,
                                                   std::uint32_t bodyLength, std::uint8_t* reply,
                                                   std::uint32_t capacity,
                                                   std::uint32_t* replyLength) {
  using namespace quillet::host;
  if (!tokenExchangeArgumentsValid(body, bodyLength, reply, capacity, replyLength))
    return -kErrorInvalidParameter;
  try {
    const auto settings = loadHostSettings();
    if (!settings) return -kErrorWinHttpInvalidUrl;
    const TokenEndpoint endpoint{settings->tokenEndpoint, caCertificatesFile(*settings)};
    return exchangeToken(endpoint, body, bodyLength, reply, capacity, replyLength);
  } catch (...) {
    return -kErrorWinHttpInternalError;
  }
}

extern "C" void QuilletConfigureFirebaseProxy() {
  try {
    const auto settings = quillet::host::loadHostSettings();
    if (!settings) return;  // unreadable settings leave the environment as it is
    quillet::host::configureHttpsProxyFor(settings->identityToolkitUrl + "/accounts:signInWithIdp");
  } catch (...) {
    // Nothing to report: the environment stays as it was.
  }
}
