// SettingsSection: the four sections of the settings screen, in the order the
// navigation lists them. The screen starts on kGeneral.
#pragma once

#include <QString>

#include <array>

#include "app/ui/support/icon_set.h"

namespace quillet {

class AppLocalizations;

enum class SettingsSection { kGeneral, kAccount, kSync, kAbout };

inline constexpr std::array<SettingsSection, 4> kSettingsSections = {
    SettingsSection::kGeneral, SettingsSection::kAccount, SettingsSection::kSync,
    SettingsSection::kAbout};

// The section's title in the catalogue's language ("General", "Account"...).
QString settingsSectionLabel(const AppLocalizations& t, SettingsSection section);
// The section's icon (outline weight).
Icon settingsSectionIcon(SettingsSection section);
// A name for object names and test output ("general", "account"...).
QString settingsSectionName(SettingsSection section);

}  // namespace quillet
