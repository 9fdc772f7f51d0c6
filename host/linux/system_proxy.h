// The system's proxy configuration, as libproxy resolves it for a URL.
#pragma once

#include <string>

namespace quillet::host {

// The proxies libproxy chooses for url, joined with ';' in its order of
// preference, without the "direct://" entries: empty when the connection is
// direct or discovery fails.
std::string systemProxyList(const std::string& url);

// What QuilletConfigureFirebaseProxy does: unless the environment already
// names a proxy for HTTPS (HTTPS_PROXY or ALL_PROXY, letter case ignored, an
// empty value included), ask the system which proxy serves identityUrl and set
// HTTPS_PROXY to parseHttpsProxy of that list when it is not empty.
void configureHttpsProxyFor(const std::string& identityUrl);

}  // namespace quillet::host
