// Linking a Google account to the signed-in cloud user, and what the screen
// says about it.
#pragma once

#include <QString>

#include <functional>

#include "cloud/auth.h"
#include "core/task.h"

namespace quillet {

class AppLocalizations;

enum class GoogleAccountLinkOutcome {
  linked,    // the credential was linked to the signed-in user
  switched,  // the Google account was another cloud user's, now signed in
  failed,    // anything else
};

// "GoogleAccountLinkOutcome.linked" and so on.
QString toString(GoogleAccountLinkOutcome outcome);

// Runs `authenticate` for a Google credential and `link` with it. When the
// link is refused because the Google account (or its address) belongs to
// another cloud user ("credential-already-in-use", "email-already-in-use"),
// runs `switchTo` with the same credential. Any other failure, of any of the
// three, gives `failed`. Never fails.
Task<GoogleAccountLinkOutcome> linkGoogleAccount(
    std::function<Task<cloud::GoogleCredential>()> authenticate,
    std::function<Task<void>(cloud::GoogleCredential)> link,
    std::function<Task<void>(cloud::GoogleCredential)> switchTo);

// The snack bar's text for an outcome.
QString googleLinkMessage(const AppLocalizations& t, GoogleAccountLinkOutcome outcome);

}  // namespace quillet
