// SettingPage: the settings screen, the "setting" route of the app's window
// and the home of the settings-only application.
//
// A light-grey page whose body is the responsive SettingsLayout: the
// navigation of the four sections and the content of the selected one, built
// by SettingPageState. The page rebuilds the content whenever the state says
// so (SettingPageState::changed) and when the window's language changes. It
// shows a back control only when its navigator can go back from it (it is
// not the first route); the back control pops the route.
#pragma once

#include <QWidget>

#include "app/ui/settings/setting_page_state.h"

namespace quillet {

class SettingsLayout;

class SettingPage : public QWidget {
  Q_OBJECT

 public:
  explicit SettingPage(SettingsServices services, QWidget* parent = nullptr);

  SettingPageState* state() const { return state_; }
  SettingsLayout* frame() const { return frame_; }
  // How many times the content has been built (once per rebuild).
  int buildCount() const { return buildCount_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  bool canGoBack() const;

  SettingPageState* state_;
  SettingsLayout* frame_ = nullptr;
  int buildCount_ = 0;
  bool started_ = false;
};

}  // namespace quillet
