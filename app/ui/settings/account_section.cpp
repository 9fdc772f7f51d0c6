// The Account section: the invitation to sign in with Google, or the
// signed-in account with its manage-account button and the Google link
// section.
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/account_profile.h"
#include "app/ui/settings/account_widgets.h"
#include "app/ui/settings/avatar_photos.h"
#include "app/ui/settings/google_account_link_section.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/settings_button.h"
#include "app/ui/settings/settings_card.h"
#include "app/ui/settings/settings_row.h"
#include "app/ui/settings/user_exit_dialog.h"

namespace quillet {

namespace {

// The part of the card below the divider, inset 16 pixels on every side.
QVBoxLayout* addInsetColumn(SettingsCard* card) {
  auto* inset = new QWidget;
  auto* column = new QVBoxLayout(inset);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  card->addRow(inset);
  return column;
}

}  // namespace

QWidget* SettingPageState::buildAccountSection() {
  const AppLocalizations& t = localizations();
  auto* card = new SettingsCard;
  card->setObjectName(QStringLiteral("accountCard"));
  if (!user_) {
    auto* row = new SettingsRow({.title = t.signIn(),
                                 .icon = QStringLiteral("user"),
                                 .subtitle = subtitleLabel(t.signInHistory())});
    row->setObjectName(QStringLiteral("accountRow"));
    card->addRow(row);
    card->addDivider();
    QVBoxLayout* column = addInsetColumn(card);
    std::function<void()> signIn;
    if (!signingIn_) signIn = [this] { signInWithGoogle(); };
    auto* button =
        new SettingsButton(t.signInWithGoogle(), std::move(signIn), settingsProviderIcon());
    button->setObjectName(QStringLiteral("signInWithGoogleButton"));
    column->addWidget(button, 0, Qt::AlignLeft);
    if (signingIn_) {
      column->addSpacing(12);
      column->addWidget(new SignInWaitingIndicator(t, progressMessage_));
    }
    return card;
  }

  const AccountCardProfile profile = accountCardProfile(*user_);
  if (!photos_) photos_ = new AvatarPhotos(services_.photoClient, this);
  QWidget* avatar = nullptr;
  if (profile.hasGoogle) avatar = new GoogleAccountAvatar(profile.photoUrl, photos_);
  auto* row = new SettingsRow(
      {.title = profile.name.value_or(t.signedIn()),
       .icon = QStringLiteral("user"),
       .leading = avatar,
       .subtitle = profile.email ? subtitleLabel(*profile.email, /*elide=*/true) : nullptr});
  row->setObjectName(QStringLiteral("accountRow"));
  card->addRow(row);
  card->addDivider();
  QVBoxLayout* column = addInsetColumn(card);
  std::function<void()> manage;
  if (!signingIn_) manage = [this] { showAccountActions(); };
  auto* manageButton = new SettingsButton(t.manageAccountEllipsis(), std::move(manage));
  manageButton->setObjectName(QStringLiteral("manageAccountButton"));
  column->addWidget(manageButton, 0, Qt::AlignLeft);
  column->addWidget(new GoogleAccountLinkSection(
      t, user_->providerData, signingIn_, [this] { linkGoogleAccount(); }, QMargins(0, 12, 0, 0)));
  return card;
}

void SettingPageState::showAccountActions() {
  if (!page_) return;
  auto* dialog =
      new UserExitDialog(services_.auth, services_.cloudSync, services_.syncHelper, page_);
  dialog->open();
}

}  // namespace quillet
