#include "host/windows/proxy_configuration.h"

#include <windows.h>
#include <winhttp.h>

#include <cstdlib>

#include "host/common/https_proxy.h"

namespace quillet::host {

namespace {

bool environmentHas(const wchar_t* name) {
  // Asked for its size: an empty value counts as present.
  return GetEnvironmentVariableW(name, nullptr, 0) != 0;
}

}  // namespace

void configureHttpsProxyFor(const std::wstring& url) {
  if (environmentHas(L"HTTPS_PROXY") || environmentHas(L"ALL_PROXY")) return;

  HINTERNET session = WinHttpOpen(L"Quillet", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) return;
  WINHTTP_AUTOPROXY_OPTIONS options{};
  options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT | WINHTTP_AUTOPROXY_ALLOW_AUTOCONFIG |
                    WINHTTP_AUTOPROXY_ALLOW_STATIC;
  options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  if (WinHttpGetProxyForUrl(session, url.c_str(), &options, &info) &&
      info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    const std::wstring proxy = parseHttpsProxy(info.lpszProxy);
    if (!proxy.empty()) {
      // Both environments: the C run time's, which its getenv reads, and
      // the process's, which the system and child processes see.
      _wputenv_s(L"HTTPS_PROXY", proxy.c_str());
      SetEnvironmentVariableW(L"HTTPS_PROXY", proxy.c_str());
    }
  }
  if (info.lpszProxy) GlobalFree(info.lpszProxy);
  if (info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);
  WinHttpCloseHandle(session);
}

}  // namespace quillet::host
