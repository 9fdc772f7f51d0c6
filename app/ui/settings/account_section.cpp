/*
 * Builds the Account card from the page state when it is constructed. It has one branch for a
 * signed-out user and one for a signed-in user. Each adds a row, a divider and an inset column
 * holding the buttons. The button callbacks keep the state's address, and they are left empty
 * while a sign-in runs.
 */
#include "app/ui/settings/account_section.h"

#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/account_profile.h"
#include "app/ui/settings/account_widgets.h"
#include "app/ui/settings/google_account_link_section.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/settings_button.h"
#include "app/ui/settings/settings_row.h"

namespace quillet {

namespace {

// The part of the card below the divider, inset 16 pixels on every side.
QVBoxLayout* addInsetColumn(SettingsCard* card) {
  // The inset widget has no parent until addRow() places it in the card.
  auto* inset = new QWidget;
  auto* column = new QVBoxLayout(inset);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  card->addRow(inset);
  return column;
}

}  // namespace

AccountSection::AccountSection(SettingPageState& state, QWidget* parent) : SettingsCard(parent) {
  const AppLocalizations& t = state.localizations();
  const bool signingIn = state.isSigningIn();
  setObjectName(QStringLiteral("accountCard"));
  if (!state.user()) {
    auto* row = new SettingsRow({.title = t.signIn(),
                                 .icon = QStringLiteral("user"),
                                 .subtitle = subtitleLabel(t.signInHistory())});
    row->setObjectName(QStringLiteral("accountRow"));
    addRow(row);
    addDivider();
    QVBoxLayout* column = addInsetColumn(this);
    std::function<void()> signIn;
    // Left empty while a sign-in runs, so the button has nothing to call; a second press cannot
    // start a second sign-in.
    if (!signingIn) signIn = [owner = &state] { owner->signInWithGoogle(); };
    auto* button =
        new SettingsButton(t.signInWithGoogle(), std::move(signIn), settingsProviderIcon());
    button->setObjectName(QStringLiteral("signInWithGoogleButton"));
    column->addWidget(button, 0, Qt::AlignLeft);
    if (signingIn) {
      column->addSpacing(12);
      // The indicator shows the state's current progress message.
      column->addWidget(new SignInWaitingIndicator(t, state.progressMessage()));
    }
    // Ends the signed-out branch, so none of the signed-in widgets are built.
    return;
  }

  const cloud::User& user = *state.user();
  // The profile decides the avatar, the row's title and its subtitle.
  const AccountCardProfile profile = accountCardProfile(user);
  QWidget* avatar = nullptr;
  // The avatar is made only when there is a Google entry; its photo URL may still be none.
  if (profile.hasGoogle) avatar = new GoogleAccountAvatar(profile.photoUrl, state.avatarPhotos());
  auto* row = new SettingsRow(
      {.title = profile.name.value_or(t.signedIn()),
       .icon = QStringLiteral("user"),
       .leading = avatar,
       .subtitle = profile.email ? subtitleLabel(*profile.email, /*elide=*/true) : nullptr});
  row->setObjectName(QStringLiteral("accountRow"));
  addRow(row);
  addDivider();
  QVBoxLayout* column = addInsetColumn(this);
  std::function<void()> manage;
  // Like the sign-in button, it gets no callback while signing in.
  if (!signingIn) manage = [owner = &state] { owner->showAccountActions(); };
  auto* manageButton = new SettingsButton(t.manageAccountEllipsis(), std::move(manage));
  manageButton->setObjectName(QStringLiteral("manageAccountButton"));
  column->addWidget(manageButton, 0, Qt::AlignLeft);
  // The link callback is not withheld here; linkGoogleAccount() itself returns at once while a
  // sign-in runs or when no user is signed in.
  column->addWidget(new GoogleAccountLinkSection(
      t, user.providerData, signingIn, [owner = &state] { owner->linkGoogleAccount(); },
      QMargins(0, 12, 0, 0)));
}

}  // namespace quillet
