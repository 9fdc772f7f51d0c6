// The About section: the app's icon, name and version, and its web site.
#include <QUrl>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/about_settings_panel.h"
#include "app/ui/settings/setting_page_state.h"

namespace quillet {

QString SettingPageState::versionText() const {
  if (version_.isEmpty()) return localizations().loading();
  if (buildNumber_.isEmpty()) return version_;
  return version_ + QStringLiteral(" (") + buildNumber_ + QStringLiteral(")");
}

QWidget* SettingPageState::buildAboutSection() {
  const AppLocalizations& t = localizations();
  return new AboutSettingsPanel(t, versionText(), services_.websiteUrl, [this] {
    openExternalLink(localizations().theWebsite(), services_.websiteUrl);
  });
}

ScopedTask SettingPageState::openExternalLink(QString label, QString address) {
  bool opened = false;
  try {
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) opened = co_await services_.launchUrl(url);
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened) showError(localizations().unableOpenLabel(label));
}

}  // namespace quillet
