// AboutSection: the About card of the settings screen, an AboutSettingsPanel
// made from the page state: its version line is the state's versionText()
// ("Loading…" until the package information has come), its address the
// product's web site, and its open button runs the state's openExternalLink
// with "the website". Built again at every rebuild.
#pragma once

#include "app/ui/settings/about_settings_panel.h"

namespace quillet {

class SettingPageState;

class AboutSection : public AboutSettingsPanel {
  Q_OBJECT

 public:
  explicit AboutSection(SettingPageState& state, QWidget* parent = nullptr);
};

}  // namespace quillet
