// The two functions the app code finds by name in the running program
// (GetProcAddress(GetModuleHandle(nullptr), ...)): exported with C linkage
// and undecorated names.
//
// Both block for a network exchange and are called on the app's background
// workers. They touch no window state, and no exception leaves them: the app
// sees only the results.
#include <windows.h>
#include <winhttp.h>

#include <cstdint>

#include "engine/windows/text_encoding.h"
#include "host/windows/proxy_configuration.h"
#include "host/windows/settings_file.h"
#include "host/windows/token_exchange.h"

extern "C" __declspec(dllexport) std::int32_t QuilletExchangeGoogleToken(
    const std::uint8_t* body, std::uint32_t bodyLength, std::uint8_t* reply,
    std::uint32_t capacity, std::uint32_t* replyLength) {
  if (replyLength == nullptr) return -ERROR_INVALID_PARAMETER;
  *replyLength = 0;
  if ((body == nullptr && bodyLength != 0) || (reply == nullptr && capacity != 0))
    return -ERROR_INVALID_PARAMETER;
  try {
    const auto settings = quillet::host::LoadHostSettings();
    const auto url = settings ? quillet::engine::windows::toUtf16(settings->tokenEndpoint)
                              : std::nullopt;
    if (!url) return -ERROR_WINHTTP_INVALID_URL;
    return quillet::host::ExchangeToken(*url, body, bodyLength, reply, capacity, replyLength);
  } catch (...) {
    return -ERROR_NOT_ENOUGH_MEMORY;
  }
}

extern "C" __declspec(dllexport) void QuilletConfigureFirebaseProxy() {
  try {
    const auto settings = quillet::host::LoadHostSettings();
    if (!settings) return;  // unreadable settings leave the environment as it is
    const auto url =
        quillet::engine::windows::toUtf16(settings->identityToolkitUrl + "/accounts:signInWithIdp");
    if (url) quillet::host::ConfigureHttpsProxyFor(*url);
  } catch (...) {
    // Nothing to report: the environment stays as it was.
  }
}
