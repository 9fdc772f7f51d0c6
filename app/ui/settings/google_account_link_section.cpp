/*
 * Builds the link offer from the user's providers and the sign-in flag. With Google present and no
 * sign-in, the widget hides itself and builds no layout. Without Google it shows the button and
 * note, the button getting an empty action while signing in. While signing in, it adds the waiting
 * indicator, 12 pixels under the note only when the note exists.
 */
#include "app/ui/settings/google_account_link_section.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/account_profile.h"
#include "app/ui/settings/account_widgets.h"
#include "app/ui/settings/rounded_fill.h"
#include "app/ui/settings/settings_button.h"
#include "app/ui/support/theme.h"

namespace quillet {

GoogleAccountLinkSection::GoogleAccountLinkSection(const AppLocalizations& t,
                                                   const QList<cloud::UserInfo>& providers,
                                                   bool signingIn, std::function<void()> onLink,
                                                   QMargins margins, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("googleAccountLinkSection"));
  const bool hasGoogle = hasGoogleProvider(providers);
  if (hasGoogle && !signingIn) {
    // Returns before any layout or children are made, so the hidden widget has no contents.
    hide();
    return;
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(margins);
  column->setSpacing(0);
  if (!hasGoogle) {
    // While a sign-in runs the button receives an empty action, so a press cannot call onLink
    // again.
    if (signingIn) onLink = nullptr;
    auto* button =
        new SettingsButton(t.linkGoogleAccount(), std::move(onLink), settingsProviderIcon());
    button->setObjectName(QStringLiteral("linkGoogleButton"));
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addSpacing(8);
    auto* note = new QLabel(t.linkGoogleNote());
    note->setObjectName(QStringLiteral("linkGoogleNote"));
    note->setWordWrap(true);
    setTextStyle(note, Theme::of(note).settings.subtitle);
    column->addWidget(note);
  }
  if (signingIn) {
    // With Google present there is no note above, so the indicator starts at the top margin.
    if (!hasGoogle) column->addSpacing(12);
    column->addWidget(new SignInWaitingIndicator(t, std::nullopt));
  }
}

}  // namespace quillet
