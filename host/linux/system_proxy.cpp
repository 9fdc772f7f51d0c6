#include "host/linux/system_proxy.h"

#include <proxy.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/common/https_proxy.h"
#include "host/linux/lazy_library.h"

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

// libproxy's functions, from the library opened at the first lookup.
struct Libproxy {
  decltype(px_proxy_factory_new)* factoryNew;
  decltype(px_proxy_factory_get_proxies)* getProxies;
  decltype(px_proxy_factory_free_proxies)* freeProxies;
  decltype(px_proxy_factory_free)* factoryFree;
};

// nullptr when libproxy or one of its functions is missing.
const Libproxy* libproxy() {
  static const Libproxy* const loaded = []() -> const Libproxy* {
    static LazyLibrary library("libproxy.so.1");
    static const Libproxy functions{
        library.function<decltype(px_proxy_factory_new)>("px_proxy_factory_new"),
        library.function<decltype(px_proxy_factory_get_proxies)>("px_proxy_factory_get_proxies"),
        library.function<decltype(px_proxy_factory_free_proxies)>("px_proxy_factory_free_proxies"),
        library.function<decltype(px_proxy_factory_free)>("px_proxy_factory_free")};
    const bool complete = functions.factoryNew && functions.getProxies && functions.freeProxies &&
                          functions.factoryFree;
    return complete ? &functions : nullptr;
  }();
  return loaded;
}

}  // namespace

std::string systemProxyList(const std::string& url) {
  const Libproxy* api = libproxy();
  if (api == nullptr) return {};
  pxProxyFactory* factory = api->factoryNew();
  if (factory == nullptr) return {};
  std::string list;
  if (char** proxies = api->getProxies(factory, url.c_str())) {
    for (char** proxy = proxies; *proxy; ++proxy) {
      if (std::strncmp(*proxy, "direct://", 9) != 0) {
        if (!list.empty()) list += ';';
        list += *proxy;
      }
    }
    api->freeProxies(proxies);
  }
  api->factoryFree(factory);
  return list;
}

void configureHttpsProxyFor(const std::string& identityUrl) {
  if (environmentHas("HTTPS_PROXY") || environmentHas("ALL_PROXY")) return;
  const std::string list = systemProxyList(identityUrl);
  if (list.empty()) return;
  const std::string proxy = parseHttpsProxy(list.c_str());
  if (!proxy.empty()) setenv("HTTPS_PROXY", proxy.c_str(), 1);
}

}  // namespace quillet::host
