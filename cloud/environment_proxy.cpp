/*
 * Picks the proxy for one request from environment variables read again at every call: the
 * https-specific variable first, then the general one; a direct connection when neither is set,
 * when the host is loopback, or when NO_PROXY covers it; otherwise the value is parsed into a Qt
 * proxy type.
 */
#include "cloud/environment_proxy.h"

#include <QHostAddress>

namespace quillet::cloud {
namespace {

// The variable in upper or lower case (curl reads both); empty when neither.
QString variable(const char* upper, const char* lower) {
  QString value = qEnvironmentVariable(upper);
  if (value.isEmpty()) value = qEnvironmentVariable(lower);
  return value.trimmed();
}

bool isLoopback(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  // A host name that is not an IP literal parses to a null address, so it counts as remote.
  return !address.isNull() && address.isLoopback();
}

bool bypassed(const QString& host) {
  for (QString entry :
       variable("NO_PROXY", "no_proxy").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    entry = entry.trimmed();
    if (entry == QLatin1String("*")) return true;
    // A leading dot is dropped so ".example.com" and "example.com" match alike: host
    // "api.example.com" matches by the suffix ".example.com", while "badexample.com" does not.
    if (entry.startsWith(QLatin1Char('.'))) entry.remove(0, 1);
    if (entry.isEmpty()) continue;
    if (host.compare(entry, Qt::CaseInsensitive) == 0 ||
        host.endsWith(QLatin1Char('.') + entry, Qt::CaseInsensitive))
      return true;
  }
  return false;
}

}  // namespace

QNetworkProxy proxyForUrl(const QUrl& url) {
  const QNetworkProxy direct(QNetworkProxy::NoProxy);
  QString value;
  if (url.scheme() == QLatin1String("https")) value = variable("HTTPS_PROXY", "https_proxy");
  if (value.isEmpty()) value = variable("ALL_PROXY", "all_proxy");
  if (value.isEmpty() || isLoopback(url.host()) || bypassed(url.host())) return direct;

  const QUrl proxy = QUrl::fromUserInput(
      value.contains(QLatin1String("://")) ? value : QStringLiteral("http://") + value);
  const QString scheme = proxy.scheme().toLower();
  QNetworkProxy::ProxyType type;
  if (scheme == QLatin1String("http")) {
    type = QNetworkProxy::HttpProxy;
  } else if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h")) {
    type = QNetworkProxy::Socks5Proxy;
  } else {
    return direct;  // https or socks4 proxies: not something Qt speaks
  }
  if (!proxy.isValid() || proxy.host().isEmpty()) return direct;
  return QNetworkProxy(type, proxy.host(), static_cast<quint16>(proxy.port(1080)), proxy.userName(),
                       proxy.password());
}

}  // namespace quillet::cloud
