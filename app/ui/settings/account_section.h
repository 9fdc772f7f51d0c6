// AccountSection: the Account card of the settings screen.
//
// Signed out: the "Sign in" row, a divider and, inset 16 pixels on every
// side, the "Sign in with Google" button, or while a sign-in runs the
// disabled button with the waiting indicator and the page's progress message
// 12 pixels below it. Signed in: the account's row (its name or "Signed in",
// the Google photo when it has Google, its e-mail address elided), a divider
// and, inset, the "Manage Account…" button (disabled while signing in) with
// the GoogleAccountLinkSection 12 pixels below it.
//
// It shows the page state (the user, the signing-in flag, the progress
// message) and hands the presses to the state's operations: signInWithGoogle,
// showAccountActions and linkGoogleAccount. Built again at every rebuild.
#pragma once

#include "app/ui/settings/settings_card.h"

namespace quillet {

class SettingPageState;

class AccountSection : public SettingsCard {
  Q_OBJECT

 public:
  explicit AccountSection(SettingPageState& state, QWidget* parent = nullptr);
};

}  // namespace quillet
