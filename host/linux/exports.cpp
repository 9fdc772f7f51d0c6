// The two functions the app code finds by name in the running program
// (dlsym(RTLD_DEFAULT, ...)): the executable is linked with its symbols
// exported, and these are compiled into it directly so that the linker keeps
// them although nothing in the program calls them.
//
// Both block for a network exchange and are called on the app's background
// workers. No exception leaves them: the app sees only the results.
#include <cstdint>

#include "cloud/deployment_settings.h"
#include "host/linux/system_proxy.h"
#include "host/linux/token_exchange.h"
#include "host/linux/winhttp_errors.h"

#define QUILLET_EXPORT extern "C" __attribute__((visibility("default")))

QUILLET_EXPORT std::int32_t QuilletExchangeGoogleToken(const std::uint8_t* body,
                                                       std::uint32_t bodyLength,
                                                       std::uint8_t* reply, std::uint32_t capacity,
                                                       std::uint32_t* replyLength) {
  using namespace quillet::host;
  if (replyLength == nullptr) return -kErrorInvalidParameter;
  *replyLength = 0;
  if ((body == nullptr && bodyLength != 0) || (reply == nullptr && capacity != 0))
    return -kErrorInvalidParameter;
  TokenEndpoint endpoint;
  try {
    endpoint = tokenEndpointFromSettings();
  } catch (...) {
    return -kErrorWinHttpInvalidUrl;
  }
  try {
    return exchangeToken(endpoint, body, bodyLength, reply, capacity, replyLength);
  } catch (...) {
    return -kErrorWinHttpInternalError;
  }
}

QUILLET_EXPORT void QuilletConfigureFirebaseProxy() {
  try {
    const quillet::cloud::DeploymentSettings settings =
        quillet::cloud::DeploymentSettings::load();
    quillet::host::configureHttpsProxyFor(
        QString(settings.firebase.identityToolkitUrl + QStringLiteral("/accounts:signInWithIdp"))
            .toStdString());
  } catch (...) {
    // Settings that cannot be read leave the environment as it is.
  }
}
