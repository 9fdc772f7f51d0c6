/*
 * Maps a Google sign-in error to the text shown to the user. A failed token exchange gets a text
 * carrying the status code, or 0 when there is none. Codes in the table get their own localised
 * text, and any other code falls back to the error's own message.
 */
#include "app/ui/settings/sign_in_messages.h"

#include <QHash>

#include "app/auth/windows_google_sign_in_exception.h"
#include "app/l10n/app_localizations.h"

namespace quillet {

QString windowsGoogleSignInMessage(const AppLocalizations& t,
                                   const WindowsGoogleSignInException& error) {
  namespace Code = WindowsGoogleSignInCode;
  using Text = QString (AppLocalizations::*)() const;
  // The table is built once and holds member-function pointers, which are called on the given
  // catalogue.
  static const QHash<QString, Text> texts{
      {Code::kNotConfigured, &AppLocalizations::googleSignInNotConfigured},
      {Code::kBrowserUnavailable, &AppLocalizations::googleBrowserUnavailable},
      {Code::kTimedOut, &AppLocalizations::googleSignInTimedOut},
      {Code::kCancelled, &AppLocalizations::googleSignInCancelled},
      {Code::kInvalidClient, &AppLocalizations::googleOAuthClientRejected},
      {Code::kInvalidGrant, &AppLocalizations::googleInvalidGrant},
      {Code::kMissingToken, &AppLocalizations::googleMissingToken},
      {Code::kTokenTimeout, &AppLocalizations::googleTokenTimeout},
      {Code::kUnreachable, &AppLocalizations::googleUnreachable},
      {Code::kProxyTimeout, &AppLocalizations::windowsProxyTimeout},
      {Code::kFirebasePending, &AppLocalizations::firebasePreviousSignIn},
      {Code::kFirebasePreviousAttempt, &AppLocalizations::firebasePreviousAttempt},
      {Code::kFirebaseTimeout, &AppLocalizations::firebaseSignInTimeout},
  };
  // This case is handled before the table because its text takes an argument, while every table
  // entry takes none.
  if (error.code() == Code::kTokenExchangeFailed)
    return t.googleTokenExchangeFailed(error.statusCode().value_or(0));
  if (const auto text = texts.constFind(error.code()); text != texts.constEnd())
    return (t.*text.value())();
  return error.message();
}

}  // namespace quillet
