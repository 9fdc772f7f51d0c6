// WindowsGoogleSignInException: the one error of the desktop Google sign-in
// and of the settings screen's steps around it.
//
// code() is one of the fourteen codes below; screens show the localised text
// of the code, not message(), which is an English diagnostic. statusCode() is
// the HTTP status of a refused token exchange (invalid_client, invalid_grant,
// token_exchange_failed) and empty for every other code. No message carries
// a code, a token or the client secret.
#pragma once

#include <QString>

#include <optional>

#include "core/errors.h"

namespace quillet {

namespace WindowsGoogleSignInCode {
inline const QString kNotConfigured = QStringLiteral("not_configured");
inline const QString kBrowserUnavailable = QStringLiteral("browser_unavailable");
inline const QString kTimedOut = QStringLiteral("timed_out");
inline const QString kCancelled = QStringLiteral("cancelled");
inline const QString kInvalidClient = QStringLiteral("invalid_client");
inline const QString kInvalidGrant = QStringLiteral("invalid_grant");
inline const QString kTokenExchangeFailed = QStringLiteral("token_exchange_failed");
inline const QString kMissingToken = QStringLiteral("missing_token");
inline const QString kTokenTimeout = QStringLiteral("token_timeout");
inline const QString kUnreachable = QStringLiteral("unreachable");
inline const QString kProxyTimeout = QStringLiteral("proxy_timeout");
inline const QString kFirebasePending = QStringLiteral("firebase_pending");
inline const QString kFirebaseTimeout = QStringLiteral("firebase_timeout");
inline const QString kFirebasePreviousAttempt = QStringLiteral("firebase_previous_attempt");
}  // namespace WindowsGoogleSignInCode

class WindowsGoogleSignInException : public AppError {
 public:
  WindowsGoogleSignInException(QString message, QString code,
                               std::optional<int> statusCode = std::nullopt);

  // The error of `code` with its standard message; `statusCode` is kept only
  // for the three codes of a refused token exchange (and fills the message of
  // token_exchange_failed).
  static WindowsGoogleSignInException withCode(const QString& code,
                                               std::optional<int> statusCode = std::nullopt);

  QString kind() const override { return QStringLiteral("WindowsGoogleSignInException"); }
  const QString& code() const { return code_; }
  std::optional<int> statusCode() const { return statusCode_; }

 private:
  QString code_;
  std::optional<int> statusCode_;
};

}  // namespace quillet
