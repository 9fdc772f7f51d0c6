/*
 * Builds the account row of the Sync card in one of two shapes, chosen by whether a user is given.
 * Without a user, the row carries a sign-in button and the constructor returns early, leaving
 * linkSlot_ null. With a user, the subtitle shows the e-mail address or a fallback text, and an
 * empty indented layout is appended below the row for the caller to fill.
 */
#include "app/ui/settings/sync_account_section.h"

#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/account_profile.h"
#include "app/ui/settings/settings_button.h"
#include "app/ui/settings/settings_row.h"

namespace quillet {

SyncAccountSection::SyncAccountSection(const AppLocalizations& t,
                                       const std::optional<cloud::User>& user,
                                       std::function<void()> onSignIn, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("syncAccountSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!user) {
    auto* signIn = new SettingsButton(t.signInEllipsis(), std::move(onSignIn));
    signIn->setObjectName(QStringLiteral("syncSignInButton"));
    row_ = new SettingsRow({.title = t.sectionAccount(),
                            .icon = QStringLiteral("user"),
                            .subtitle = subtitleLabel(t.signInBeforeEnabling()),
                            .trailing = signIn});
    column->addWidget(row_);
    return;
  }
  // Falls back to the "signed in" text when no address can be read from the user.
  const QString email = settingsAccountEmail(*user).value_or(t.signedIn());
  row_ = new SettingsRow({.title = t.sectionAccount(),
                          .icon = QStringLiteral("user"),
                          .subtitle = subtitleLabel(email, /*elide=*/true)});
  column->addWidget(row_);
  // A nested layout rather than a widget, so the caller can add the link section straight into
  // this column.
  linkSlot_ = new QVBoxLayout;
  linkSlot_->setObjectName(QStringLiteral("googleAccountLinkSlot"));
  linkSlot_->setContentsMargins(62, 0, 16, 12);
  column->addLayout(linkSlot_);
}

}  // namespace quillet
