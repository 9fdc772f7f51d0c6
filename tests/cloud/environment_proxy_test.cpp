#include "cloud/environment_proxy.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "cloud/app.h"
#include "cloud/database.h"
#include "core/wait.h"
#include "tests/cloud/test_util.h"
#include "tests/support/temp_env.h"

namespace quillet::cloud {
namespace {

using quillet::test::ScopedEnv;

// Clears every proxy variable for the test, then sets the given ones.
class ProxyEnvironment {
 public:
  ProxyEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const char* name :
         {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy", "NO_PROXY", "no_proxy"})
      cleared_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    for (const auto& [name, value] : values)
      set_.push_back(std::make_unique<ScopedEnv>(name, QByteArray(value)));
  }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> cleared_, set_;
};

TEST(EnvironmentProxyTest, ReadsTheProxyTheEnvironmentNamesForEachUrl) {
  const struct {
    std::initializer_list<std::pair<const char*, const char*>> env;
    const char* url;
    QNetworkProxy::ProxyType type;
    const char* host;
    int port;
    const char* user;
  } cases[] = {
      {{{"HTTPS_PROXY", "10.0.0.2:8443"}},
       "https://db.example.test/a.json",
       QNetworkProxy::HttpProxy,
       "10.0.0.2",
       8443,
       ""},
      {{{"https_proxy", "http://u:p%40ss@proxy.test:3128"}},
       "https://db.example.test/",
       QNetworkProxy::HttpProxy,
       "proxy.test",
       3128,
       "u"},
      {{{"ALL_PROXY", "socks5://10.0.0.3"}},
       "https://db.example.test/",
       QNetworkProxy::Socks5Proxy,
       "10.0.0.3",
       1080,
       ""},
      {{{"HTTPS_PROXY", "10.0.0.2:8443"}, {"ALL_PROXY", "10.0.0.9:1"}},
       "https://db.example.test/",
       QNetworkProxy::HttpProxy,
       "10.0.0.2",
       8443,
       ""},
      // Not for plain http, loopback, NO_PROXY hosts, or what cannot be a proxy.
      {{{"HTTPS_PROXY", "10.0.0.2:8443"}},
       "http://db.example.test/",
       QNetworkProxy::NoProxy,
       "",
       0,
       ""},
      {{{"HTTPS_PROXY", "10.0.0.2:8443"}},
       "https://127.0.0.1:9000/",
       QNetworkProxy::NoProxy,
       "",
       0,
       ""},
      {{{"HTTPS_PROXY", "10.0.0.2:8443"}}, "https://localhost/", QNetworkProxy::NoProxy, "", 0, ""},
      {{{"HTTPS_PROXY", "10.0.0.2:8443"}, {"NO_PROXY", "other.test, .example.test"}},
       "https://db.example.test/",
       QNetworkProxy::NoProxy,
       "",
       0,
       ""},
      {{{"HTTPS_PROXY", "10.0.0.2:8443"}, {"no_proxy", "*"}},
       "https://db.example.test/",
       QNetworkProxy::NoProxy,
       "",
       0,
       ""},
      {{{"HTTPS_PROXY", "10.0.0.2:8443"}, {"NO_PROXY", "xample.test"}},
       "https://db.example.test/",
       QNetworkProxy::HttpProxy,
       "10.0.0.2",
       8443,
       ""},
      {{{"HTTPS_PROXY", "ftp://10.0.0.2:21"}},
       "https://db.example.test/",
       QNetworkProxy::NoProxy,
       "",
       0,
       ""},
      {{}, "https://db.example.test/", QNetworkProxy::NoProxy, "", 0, ""},
  };
  for (const auto& c : cases) {
    ProxyEnvironment env(c.env);
    const QNetworkProxy proxy = proxyForUrl(QUrl(QString::fromLatin1(c.url)));
    SCOPED_TRACE(c.url);
    EXPECT_EQ(proxy.type(), c.type);
    if (c.type == QNetworkProxy::NoProxy) continue;
    EXPECT_EQ(proxy.hostName(), c.host);
    EXPECT_EQ(proxy.port(), c.port);
    EXPECT_EQ(proxy.user(), c.user);
  }
}

TEST(EnvironmentProxyTest, RequestsGoThroughAProxySetAfterStartUp) {
  quillet::test::TempHome home;
  ProxyEnvironment none({});
  // A proxy that refuses every tunnel, after noting what was asked of it.
  QTcpServer proxy;
  ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
  QByteArray asked;
  QObject::connect(&proxy, &QTcpServer::newConnection, [&] {
    QTcpSocket* socket = proxy.nextPendingConnection();
    QObject::connect(socket, &QTcpSocket::readyRead, [&asked, socket] {
      asked += socket->readAll();
      if (!asked.contains("\r\n\r\n")) return;
      socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
      socket->disconnectFromHost();
    });
  });

  AppOptions options;
  options.apiKey = QStringLiteral("key");
  options.projectId = QStringLiteral("project");
  options.databaseURL = QStringLiteral("https://db.example.test");
  App* app = quillet::waitFor(App::initializeApp(options));
  // The host sets the variable only when the sign-in needs it, after start.
  ScopedEnv later("HTTPS_PROXY", QStringLiteral("127.0.0.1:%1").arg(proxy.serverPort()).toUtf8());
  EXPECT_EQ(test::failureCode(app->database().ref(QStringLiteral("a")).get()),
            "network-request-failed");
  EXPECT_TRUE(asked.startsWith("CONNECT db.example.test:443 HTTP/1.1\r\n")) << asked.constData();
  App::deleteDefaultAppForTesting();
}

}  // namespace
}  // namespace quillet::cloud
