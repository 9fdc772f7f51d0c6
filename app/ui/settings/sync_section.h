// SyncSection: the Sync card of the settings screen.
//
// The "Sync with cloud" switch, a divider and the SyncAccountSection. The
// switch shows the app-wide cloud-sync switch and hands a change to the page
// state's setCloudSync; until the state has its preferences handle it is
// disabled. The account row's "Sign In…" opens the Account section
// (selectSection); with a user, the GoogleAccountLinkSection below the row
// runs the state's linkGoogleAccount. Built again at every rebuild.
#pragma once

#include "app/ui/settings/settings_card.h"

namespace quillet {

class SettingPageState;

class SyncSection : public SettingsCard {
  Q_OBJECT

 public:
  explicit SyncSection(SettingPageState& state, QWidget* parent = nullptr);
};

}  // namespace quillet
