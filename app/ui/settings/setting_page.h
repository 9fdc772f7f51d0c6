// SettingPage: the settings screen, the "setting" route of the app's window
// and the home of the settings-only application.
//
// A light-grey page whose body is the responsive SettingsLayout: the
// navigation of the four sections and the content of the selected one, built
// by SettingPageState. The page rebuilds the content whenever the state says
// so (SettingPageState::changed) and when the window's language changes. It
// shows a back control only when its navigator can go back from it (it is
// not the first route); the back control pops the route.
//
// Made ahead by its navigator (the app's "setting" route), it builds itself
// while hidden; the push then reads the preferences again, so the screen
// opens with what they hold now. What else it shows (the signed-in user, the
// sync switch, the language) it follows as it changes.
#pragma once

#include <QWidget>

#include "app/ui/settings/setting_page_state.h"
#include "app/ui/support/navigator.h"

namespace quillet {

class SettingsLayout;

class SettingPage : public QWidget, public AheadPage {
  Q_OBJECT

 public:
  explicit SettingPage(SettingsServices services, QWidget* parent = nullptr);

  void prepare() override;
  void aboutToOpen() override;

  SettingPageState* state() const { return state_; }
  SettingsLayout* frame() const { return frame_; }
  // How many times the content has been built (once per rebuild).
  int buildCount() const { return buildCount_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Builds the frame and the content and starts the state, once.
  void build();
  void rebuild();
  bool canGoBack() const;

  SettingPageState* state_;
  SettingsLayout* frame_ = nullptr;
  int buildCount_ = 0;
  bool started_ = false;
  bool starting_ = false;  // the state's start-up steps run: no rebuild yet
};

}  // namespace quillet
