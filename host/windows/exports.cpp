// The host's two exports (host/common/host_exports.h) on Windows: the app
// finds them with GetProcAddress(GetModuleHandle(nullptr), ...). They touch
// no window state.
#include <cstdint>

#include "engine/windows/text_encoding.h"
#include "host/common/host_exports.h"
#include "host/common/winhttp_errors.h"
#include "host/windows/proxy_configuration.h"
#include "host/windows/settings_file.h"
#include "host/windows/token_exchange.h"

extern "C" std::int32_t QuilletExchangeGoogleToken(const std::uint8_t* body,
                                                   std::uint32_t bodyLength, std::uint8_t* reply,
                                                   std::uint32_t capacity,
                                                   std::uint32_t* replyLength) {
  using namespace quillet::host;
  if (!tokenExchangeArgumentsValid(body, bodyLength, reply, capacity, replyLength))
    return -kErrorInvalidParameter;
  try {
    const auto settings = quillet::host::loadHostSettings();
    const auto url =
        settings ? quillet::engine::windows::toUtf16(settings->tokenEndpoint) : std::nullopt;
    if (!url) return -kErrorWinHttpInvalidUrl;
    return quillet::host::exchangeToken(*url, body, bodyLength, reply, capacity, replyLength);
  } catch (...) {
    return -kErrorNotEnoughMemory;
  }
}

extern "C" void QuilletConfigureFirebaseProxy() {
  try {
    const auto settings = quillet::host::loadHostSettings();
    if (!settings) return;  // unreadable settings leave the environment as it is
    const auto url =
        quillet::engine::windows::toUtf16(settings->identityToolkitUrl + "/accounts:signInWithIdp");
    if (url) quillet::host::configureHttpsProxyFor(*url);
  } catch (...) {
    // Nothing to report: the environment stays as it was.
  }
}
