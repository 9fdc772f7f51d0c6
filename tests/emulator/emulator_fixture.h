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

  // The options are handed to the emulator member as they are.
  explicit EmulatorTest(CloudEmulator::Options options = {}) : emulator(std::move(options)) {}

  // "/<path>.json?auth=<token>" plus further query items.
  static QString db(const QString& path, const QString& token, const QString& query = {}) {
    // For example, db("users/x", "t", "shallow=true") gives "/users/x.json?auth=t&shallow=true";
    // with an empty token and query it gives "/users/x.json".
    QString target = "/" + path + ".json";
    QStringList items;
    // The token is percent-encoded so that characters such as + or & keep it in one query item.
    if (!token.isEmpty()) items << "auth=" + QString::fromLatin1(QUrl::toPercentEncoding(token));
    if (!query.isEmpty()) items << query;
    return items.isEmpty() ? target : target + "?" + items.join('&');
  }
  static QByteArray json(const QJsonValue& value) {
    // QJsonDocument writes only arrays and objects, so the value is wrapped in a one-element array
    // and the brackets are cut off; the string hello becomes "hello" with its quotes.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
  }
  // Uses the Reply type's own JSON parsing, with a status of 200.
  static QJsonValue parse(const char* text) { return Reply{200, text, {}, {}}.json(); }

  CloudEmulator emulator;
  // Members are initialized in declaration order, so emulator exists before these sign-ins use it.
  CloudEmulator::Account ann = emulator.signInWithGoogle({"g-ann", "ann@example.org", "Ann"});
  CloudEmulator::Account bob = emulator.signInWithGoogle({"g-bob", "bob@example.org", "Bob"});
};

}  // namespace quillet::test
