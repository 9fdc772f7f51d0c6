/*
 * Names the link outcomes, runs the link flow as a coroutine, and picks the localized snack bar
 * text for each outcome. linkGoogleAccount awaits authenticate and then link. Only a CloudError
 * with one of the two in-use codes leads on to switchTo with the same credential. Every other
 * exception, at any step, ends in failed.
 */
#include "app/ui/settings/google_account_link.h"

#include "app/l10n/app_localizations.h"
#include "cloud/errors.h"

namespace quillet {

QString toString(GoogleAccountLinkOutcome outcome) {
  switch (outcome) {
    case GoogleAccountLinkOutcome::linked:
      return QStringLiteral("GoogleAccountLinkOutcome.linked");
    case GoogleAccountLinkOutcome::switched:
      return QStringLiteral("GoogleAccountLinkOutcome.switched");
    case GoogleAccountLinkOutcome::failed:
      return QStringLiteral("GoogleAccountLinkOutcome.failed");
  }
  // Reached only for a value outside the three enumerators, giving an empty string.
  return {};
}

Task<GoogleAccountLinkOutcome> linkGoogleAccount(
    std::function<Task<cloud::GoogleCredential>()> authenticate,
    std::function<Task<void>(cloud::GoogleCredential)> link,
    std::function<Task<void>(cloud::GoogleCredential)> switchTo) {
  cloud::GoogleCredential credential;
  try {
    credential = co_await authenticate();
  } catch (...) {
    co_return GoogleAccountLinkOutcome::failed;
  }
  bool belongsToAnother = false;
  try {
    co_await link(credential);
    co_return GoogleAccountLinkOutcome::linked;
  } catch (const cloud::CloudError& error) {
    // Only these two codes send the flow on to switchTo; any other code, and any exception that is
    // not a CloudError, leaves the flag false and ends in failed.
    belongsToAnother = error.code() == QLatin1String("credential-already-in-use") ||
                       error.code() == QLatin1String("email-already-in-use");
  } catch (...) {
  }
  if (!belongsToAnother) co_return GoogleAccountLinkOutcome::failed;
  try {
    co_await switchTo(credential);
  } catch (...) {
    co_return GoogleAccountLinkOutcome::failed;
  }
  co_return GoogleAccountLinkOutcome::switched;
}

QString googleLinkMessage(const AppLocalizations& t, GoogleAccountLinkOutcome outcome) {
  switch (outcome) {
    case GoogleAccountLinkOutcome::linked:
      return t.googleLinked();
    case GoogleAccountLinkOutcome::switched:
      return t.googleSwitched();
    case GoogleAccountLinkOutcome::failed:
      return t.googleLinkFailed();
  }
  // A value outside the enumerators gets the failure text.
  return t.googleLinkFailed();
}

}  // namespace quillet
