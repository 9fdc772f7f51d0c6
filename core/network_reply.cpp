#include "core/network_reply.h"

#include "core/awaitables.h"

namespace quillet {

// A finished reply returns at once, because its finished signal will not come again.
Task<void> finished(QNetworkReply* reply) {
  if (reply->isFinished()) co_return;
  co_await nextSignal(reply, &QNetworkReply::finished);
}

}  // namespace quillet
