// The proxy that the process environment names for the kit's requests.
//
// The desktop host finds the system's proxy for the cloud services and puts
// it into HTTPS_PROXY (only when neither HTTPS_PROXY nor ALL_PROXY is set);
// the kit reads the environment at every request, as curl-based transports
// do: HTTPS_PROXY (or https_proxy) for https URLs, else ALL_PROXY (or
// all_proxy); NO_PROXY (or no_proxy) lists hosts to reach directly ("*" for
// all, "example.com" also covers its subdomains). Loopback addresses are
// always reached directly. A value is "host:port" or
// "scheme://[user:password@]host[:port]" with scheme http (the default, port
// 1080 when none is given, as curl has it) or socks5/socks5h.
#pragma once

#include <QNetworkProxy>
#include <QUrl>

namespace quillet::cloud {

// The proxy for the URL now; QNetworkProxy::NoProxy for a direct connection
// (also when the variable's value cannot be read as a proxy).
QNetworkProxy proxyForUrl(const QUrl& url);

}  // namespace quillet::cloud
