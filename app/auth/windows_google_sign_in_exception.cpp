/*
 * Builds the desktop Google sign-in error from one of the fixed codes. withCode first drops any
 * HTTP status unless the code is one of the three refused-exchange codes, then picks the English
 * diagnostic for the code and passes message, code and status to the constructor, which hands the
 * message to AppError.
 */
#include "app/auth/windows_google_sign_in_exception.h"

namespace quillet {

namespace {

// Compares the code against each constant in turn; a code matching none of these branches gets an
// empty message.
QString standardMessage(const QString& code, std::optional<int> statusCode) {
  namespace C = WindowsGoogleSignInCode;
  if (code == C::kNotConfigured)
    return QStringLiteral(
        "Google sign-in is not configured: the deployment settings name no "
        "OAuth client.");
  if (code == C::kBrowserUnavailable)
    return QStringLiteral("Unable to open the browser for Google sign-in.");
  if (code == C::kTimedOut) return QStringLiteral("Google sign-in timed out. Please try again.");
  if (code == C::kCancelled) return QStringLiteral("Google sign-in was cancelled or declined.");
  if (code == C::kInvalidClient)
    return QStringLiteral(
        "Google rejected the OAuth client. Check the Windows client ID and secret.");
  if (code == C::kInvalidGrant)
    return QStringLiteral(
        "Google rejected the authorization code (invalid_grant). Try signing in again.");
  if (code == C::kTokenExchangeFailed)
    return QStringLiteral("Google token exchange failed (HTTP %1).").arg(statusCode.value_or(0));
  if (code == C::kMissingToken) return QStringLiteral("Google did not return a sign-in token.");
  if (code == C::kTokenTimeout)
    return QStringLiteral(
        "The Google token request timed out. Check your connection and try again.");
  if (code == C::kUnreachable)
    return QStringLiteral("Quillet could not reach Google to exchange the authorization code.");
  if (code == C::kProxyTimeout)
    return QStringLiteral("Windows proxy detection timed out. Try signing in again.");
  if (code == C::kFirebasePending)
    return QStringLiteral("Firebase is still finishing the previous sign-in attempt.");
  if (code == C::kFirebaseTimeout)
    return QStringLiteral("Firebase sign-in timed out. Check your connection and try again.");
  return {};
}

bool carriesStatus(const QString& code) {
  namespace C = WindowsGoogleSignInCode;
  return code == C::kInvalidClient || code == C::kInvalidGrant || code == C::kTokenExchangeFailed;
}

}  // namespace

WindowsGoogleSignInException::WindowsGoogleSignInException(QString message, QString code,
                                                           std::optional<int> statusCode)
    : AppError(message), code_(std::move(code)), statusCode_(statusCode) {}

WindowsGoogleSignInException WindowsGoogleSignInException::withCode(const QString& code,
                                                                    std::optional<int> statusCode) {
  // For example, withCode(kTimedOut, 500) keeps no status, so statusCode() is empty for every code
  // outside these three.
  if (!carriesStatus(code)) statusCode.reset();
  return WindowsGoogleSignInException(standardMessage(code, statusCode), code, statusCode);
}

}  // namespace quillet
