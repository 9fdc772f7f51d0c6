// QuilletSettingsApp: the root application of the settings-only entry point
// (settingsMain), which the host never starts. A single page, the settings
// screen, as the first route of its own navigator (so without a back
// control), in the settings look: light, compact, on #FBFBFC, with its own
// snack bars and dialogs.
#pragma once

#include "app/ui/settings/setting_page_state.h"
#include "app/ui/support/root_application.h"

namespace quillet {

class Navigator;
class SettingPage;

class QuilletSettingsApp : public RootApplication {
  Q_OBJECT

 public:
  explicit QuilletSettingsApp(SettingsServices services, QWidget* parent = nullptr);

  Navigator* navigator() const { return navigator_; }
  SettingPage* page() const;

 private:
  Navigator* navigator_;
};

}  // namespace quillet
