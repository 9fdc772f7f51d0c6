/*
 * Maps each of the four sections to its translated title, its outline icon and a fixed lowercase
 * name. Each switch covers every enumerator. The return after it yields an empty value only for a
 * value outside the enumeration.
 */
#include "app/ui/settings/settings_section.h"

#include "app/l10n/app_localizations.h"

namespace quillet {

// Reads the title from the catalogue passed in, so callers get the language of that catalogue.
QString settingsSectionLabel(const AppLocalizations& t, SettingsSection section) {
  switch (section) {
    case SettingsSection::kGeneral:
      return t.sectionGeneral();
    case SettingsSection::kAccount:
      return t.sectionAccount();
    case SettingsSection::kSync:
      return t.sectionSync();
    case SettingsSection::kAbout:
      return t.sectionAbout();
  }
  return {};
}

Icon settingsSectionIcon(SettingsSection section) {
  switch (section) {
    case SettingsSection::kGeneral:
      return Icon::outline(QStringLiteral("settings"));
    case SettingsSection::kAccount:
      return Icon::outline(QStringLiteral("user"));
    case SettingsSection::kSync:
      return Icon::outline(QStringLiteral("cloudChange"));
    case SettingsSection::kAbout:
      return Icon::outline(QStringLiteral("infoCircle"));
  }
  return {};
}

// These names are not translated and stay the same in every language.
QString settingsSectionName(SettingsSection section) {
  switch (section) {
    case SettingsSection::kGeneral:
      return QStringLiteral("general");
    case SettingsSection::kAccount:
      return QStringLiteral("account");
    case SettingsSection::kSync:
      return QStringLiteral("sync");
    case SettingsSection::kAbout:
      return QStringLiteral("about");
  }
  return {};
}

}  // namespace quillet
