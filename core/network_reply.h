// Waiting for a network reply. Apart from the other awaitables so that code
// that only uses tasks does not depend on Qt Network.
#pragma once

#include <QNetworkReply>

#include "core/task.h"

namespace quillet {

// Waits until the reply has finished (at once when it already has). Fails with
// SenderDestroyed (core/awaitables.h) when the reply is destroyed first.
Task<void> finished(QNetworkReply* reply);

}  // namespace quillet
