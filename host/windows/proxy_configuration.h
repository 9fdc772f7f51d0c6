// Making the cloud kit's HTTP transport use the system's proxy: it takes its
// proxy from the environment variable HTTPS_PROXY, which the export
// QuilletConfigureFirebaseProxy sets from the system's proxy configuration.
#pragma once

#include <string>

namespace quillet::host {

// Unless HTTPS_PROXY or ALL_PROXY is in the environment (an empty value
// counts), asks the system's proxy resolver (automatic detection, the
// auto-configuration script and the static settings) which proxy applies to
// url; a named proxy, reduced to one entry by parseHttpsProxy, becomes
// HTTPS_PROXY for the rest of the process. Every failure, a direct
// connection and a list without a usable entry leave the environment
// untouched. Blocks for as long as the discovery takes.
void configureHttpsProxyFor(const std::wstring& url);

}  // namespace quillet::host
