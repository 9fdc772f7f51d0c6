/*
 * Turns the settings page state into the About panel's arguments and its open action.
 */
#include "app/ui/settings/about_section.h"

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/setting_page_state.h"

namespace quillet {

AboutSection::AboutSection(SettingPageState& state, QWidget* parent)
    : AboutSettingsPanel(
          state.localizations(), state.versionText(), state.services().websiteUrl,
          [owner = &state] {
            owner->openExternalLink(owner->localizations().theWebsite(),
                                    owner->services().websiteUrl);
          },
          parent) {}

}  // namespace quillet
