/*
 * Checks that awaiting finished() on a QNetworkReply suspends until the reply ends, and does not
 * suspend for a reply that has already finished.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include "core/network_reply.h"
#include "core/wait.h"

namespace quillet {
namespace {

TEST(Task, WaitsForANetworkReply) {
  QNetworkAccessManager network;
  // Port 1 on loopback is expected to refuse, so the test checks only that some error occurred.
  QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:1/"))));
  auto body = [&]() -> Task<QNetworkReply::NetworkError> {
    co_await finished(reply);
    co_return reply->error();
  };
  EXPECT_NE(waitFor(body()), QNetworkReply::NoError);
  // Already finished: no suspension.
  Task<void> again = finished(reply);
  EXPECT_TRUE(again.isReady());
  reply->deleteLater();
}

}  // namespace
}  // namespace quillet
