// How clients reach the emulator: TLS that Qt's network stack trusts through
// the CA file alone, or plain HTTP when asked for.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include "tests/support/cloud_emulator.h"

namespace quillet::test {
namespace {

// One GET through QNetworkAccessManager; the error text, or the body.
QString getWithQt(const QString& url, const QString& caFile) {
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  if (!caFile.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(caFile);
    request.setSslConfiguration(ssl);
  }
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  reply->deleteLater();
  return reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll())
                                                  : "error: " + reply->errorString();
}

TEST(CloudEmulatorTransport, QtTrustsTheServerThroughTheCaFile) {
  CloudEmulator emulator;
  CloudEmulator::Account ann = emulator.signInWithGoogle({"g-ann"});
  emulator.writeData("users/" + ann.uid, QJsonValue("hello"));
  QString url = emulator.baseUrl() + "/users/" + ann.uid + ".json?auth=" + ann.idToken;
  EXPECT_TRUE(url.startsWith("https://127.0.0.1:"));
  EXPECT_EQ(getWithQt(url, emulator.caFile()), "\"hello\"");
  // Without the CA the certificate is not trusted.
  EXPECT_TRUE(getWithQt(url, {}).startsWith("error: "));
  // The AppOptions name the same places.
  cloud::AppOptions options = emulator.appOptions();
  EXPECT_EQ(options.databaseURL, emulator.baseUrl());
  EXPECT_EQ(options.extraCaCertificatesFile, emulator.caFile());
  EXPECT_EQ(options.storageUrl, emulator.baseUrl() + "/v0");
  EXPECT_EQ(options.apiKey, emulator.apiKey());
  EXPECT_EQ(options.storageBucket, emulator.storageBucket());
}

TEST(CloudEmulatorTransport, PlainHttpOnRequest) {
  CloudEmulator::Options plain;
  plain.plainHttp = true;
  CloudEmulator emulator(plain);
  EXPECT_TRUE(emulator.baseUrl().startsWith("http://127.0.0.1:"));
  EXPECT_TRUE(emulator.caFile().isEmpty());
  CloudEmulator::Account ann = emulator.signInWithGoogle({"g-ann"});
  emulator.writeData("users/" + ann.uid, QJsonValue(5));
  EXPECT_EQ(getWithQt(emulator.baseUrl() + "/users/" + ann.uid + ".json?auth=" + ann.idToken, {}),
            "5");
}

}  // namespace
}  // namespace quillet::test
