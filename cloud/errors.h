// Failures of the cloud client kit.
#pragma once

#include <QString>

#include "core/errors.h"

namespace quillet::cloud {

// A failed cloud call. `code` is the service's error code in Firebase's own
// lower-case, hyphenated style ("credential-already-in-use",
// "email-already-in-use", "permission-denied", "object-not-found",
// "network-request-failed", "not-configured", ...); `httpStatus` is the HTTP
// status of the reply, 0 when there was none.
//
// Codes of the kit itself: "not-configured" (no project settings),
// "no-current-user", "invalid-argument" (a path the database forbids),
// "invalid-response" (a reply that is not what the service sends: malformed
// JSON, a wrong content type), "network-request-failed" (no reply at all),
// "unavailable" (5xx), "size-exceeded" (a download over its limit),
// "max-retries" (a transaction that never got its write in), "cancelled"
// (a queued write whose app went away), "duplicate-app".
class CloudError : public quillet::AppError {
 public:
  CloudError(QString code, const QString& message, int httpStatus = 0)
      : quillet::AppError(message), code_(std::move(code)), httpStatus_(httpStatus) {}
  const QString& code() const noexcept { return code_; }
  int httpStatus() const noexcept { return httpStatus_; }
  QString kind() const override { return QStringLiteral("[cloud/") + code_ + QStringLiteral("]"); }

 private:
  QString code_;
  int httpStatus_;
};

}  // namespace quillet::cloud
