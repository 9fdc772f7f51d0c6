// A running emulator with two signed-in Google users, for the tests that
// talk to it over real sockets.
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "tests/support/cloud_emulator.h"

namespace quillet::test {

class EmulatorTest : public ::testing::Test {
 protected:
  using Reply = CloudEmulator::Reply;

  explicit EmulatorTest(CloudEmulator::Options options = {}) : emulator(std::move(options)) {}

  // "/<path>.json?auth=<token>" plus further query items.
  static QString db(const QString& path, const QString& token, const QString& query = {}) {
    QString target = "/" + path + ".json";
    QStringList items;
    if (!token.isEmpty()) items << "auth=" + QString::fromLatin1(QUrl::toPercentEncoding(token));
    if (!query.isEmpty()) items << query;
    return items.isEmpty() ? target : target + "?" + items.join('&');
  }
  static QByteArray json(const QJsonValue& value) {
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
  }
  static QJsonValue parse(const char* text) { return Reply{200, text, {}, {}}.json(); }

  // Form fields, in order.
  using Fields = QList<QPair<QString, QString>>;
  // `fields` with the one called `name` set to `value`; a null value leaves
  // it out.
  static Fields withField(Fields fields, const QString& name, const QString& value) {
    for (int i = 0; i < fields.size(); ++i)
      if (fields[i].first == name) {
        if (value.isNull())
          fields.removeAt(i);
        else
          fields[i].second = value;
      }
    return fields;
  }
  static QByteArray formEncode(const Fields& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields)
      out += (out.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + "=" +
             QUrl::toPercentEncoding(value);
    return out;
  }
  // The desktop client's token request for `code`.
  static Fields tokenForm(const QString& code, const QString& verifier,
                          const QString& redirectUri) {
    return {{"client_id", CloudEmulator::kClientId},
            {"client_secret", CloudEmulator::kClientSecret},
            {"code", code},
            {"code_verifier", verifier},
            {"grant_type", "authorization_code"},
            {"redirect_uri", redirectUri}};
  }
  Reply postToTokenEndpoint(const Fields& form) {
    return emulator.request("POST", "/token", formEncode(form),
                            {{"Content-Type", "application/x-www-form-urlencoded"}});
  }

  CloudEmulator emulator;
  CloudEmulator::Account ann = emulator.signInWithGoogle({"g-ann", "ann@example.org", "Ann"});
  CloudEmulator::Account bob = emulator.signInWithGoogle({"g-bob", "bob@example.org", "Bob"});
};

}  // namespace quillet::test
