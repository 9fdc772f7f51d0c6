// SyncAccountSection: the account row of the Sync section.
//
// Signed out: "Account" with the subtitle "Sign in before enabling
// synchronization." and a "Sign In…" button that runs the sign-in action (it
// opens the Account section). Signed in: "Account" with the account's e-mail
// address (or "Signed in") on one line, and below the row, indented to line
// up with the row's text (62 pixels at the start, 16 at the end, 12 below),
// the place of the Google account link section (linkSlot()).
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "cloud/auth.h"

class QVBoxLayout;

namespace quillet {

class AppLocalizations;
class SettingsRow;

class SyncAccountSection : public QWidget {
  Q_OBJECT

 public:
  SyncAccountSection(const AppLocalizations& t, const std::optional<cloud::User>& user,
                     std::function<void()> onSignIn, QWidget* parent = nullptr);

  SettingsRow* row() const { return row_; }
  // With a user: the indented column below the row that holds the Google
  // account link section; null without a user.
  QVBoxLayout* linkSlot() const { return linkSlot_; }

 private:
  SettingsRow* row_;
  QVBoxLayout* linkSlot_ = nullptr;
};

}  // namespace quillet
