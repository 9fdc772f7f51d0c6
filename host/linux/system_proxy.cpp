#include "host/linux/system_proxy.h"

#include <proxy.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/common/https_proxy.h"

namespace quillet::host {

namespace {

// Windows compares environment names without regard to case; on Linux both
// spellings are in use (curl reads https_proxy, other tools HTTPS_PROXY), and
// either one is the user's choice.
bool environmentHas(const char* name) {
  const std::size_t length = std::strlen(name);
  for (char** entry = environ; entry && *entry; ++entry)
    if (strncasecmp(*entry, name, length) == 0 && (*entry)[length] == '=') return true;
  return false;
}

}  // namespace

std::string systemProxyList(const std::string& url) {
  pxProxyFactory* factory = px_proxy_factory_new();
  if (factory == nullptr) return {};
  std::string list;
  if (char** proxies = px_proxy_factory_get_proxies(factory, url.c_str())) {
    for (char** proxy = proxies; *proxy; ++proxy) {
      if (std::strncmp(*proxy, "direct://", 9) != 0) {
        if (!list.empty()) list += ';';
        list += *proxy;
      }
    }
    px_proxy_factory_free_proxies(proxies);
  }
  px_proxy_factory_free(factory);
  return list;
}

void configureHttpsProxyFor(const std::string& identityUrl) {
  if (environmentHas("HTTPS_PROXY") || environmentHas("ALL_PROXY")) return;
  const std::string list = systemProxyList(identityUrl);
  if (list.empty()) return;
  const std::string proxy = ParseHttpsProxy(list.c_str());
  if (!proxy.empty()) setenv("HTTPS_PROXY", proxy.c_str(), 1);
}

}  // namespace quillet::host
