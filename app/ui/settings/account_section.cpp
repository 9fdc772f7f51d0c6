// The Account section: the signed-in account with its manage-account button,
// or the invitation to sign in.
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/account_profile.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/settings_button.h"
#include "app/ui/settings/settings_card.h"
#include "app/ui/settings/settings_row.h"
#include "app/ui/settings/user_exit_dialog.h"

namespace quillet {

QWidget* SettingPageState::buildAccountSection() {
  const AppLocalizations& t = localizations();
  auto* card = new SettingsCard;
  card->setObjectName(QStringLiteral("accountCard"));
  if (!user_) {
    card->addRow(new SettingsRow({.title = t.signIn(),
                                  .icon = QStringLiteral("user"),
                                  .subtitle = subtitleLabel(t.signInHistory())}));
    // The "Sign in with Google" button (signInWithGoogle) and its waiting
    // indicator go below a divider here.
    return card;
  }
  card->addRow(new SettingsRow(
      {.title = t.signedIn(),
       .icon = QStringLiteral("user"),
       .subtitle = subtitleLabel(settingsAccountEmail(*user_).value_or(QString()), true)}));
  card->addDivider();
  auto* actions = new QWidget;
  auto* line = new QHBoxLayout(actions);
  line->setContentsMargins(16, 16, 16, 16);
  std::function<void()> manage;
  if (!signingIn_) manage = [this] { showAccountActions(); };
  auto* manageButton = new SettingsButton(t.manageAccountEllipsis(), std::move(manage));
  manageButton->setObjectName(QStringLiteral("manageAccountButton"));
  line->addWidget(manageButton);
  line->addStretch(1);
  card->addRow(actions);
  return card;
}

void SettingPageState::showAccountActions() {
  if (!page_) return;
  auto* dialog = new UserExitDialog(services_.auth, page_);
  dialog->open();
}

}  // namespace quillet
