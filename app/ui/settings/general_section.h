// GeneralSection: the General card of the settings screen.
//
// Three rows separated by dividers: the "Sound effects" and "Animation
// effects" switches and the "Item click" list (copy the clip, or open its
// detail page). It shows the page state's three preference flags and hands
// every change to the state, which stores it and writes the preference; until
// the state has its preferences handle the controls are disabled. Built again
// at every rebuild of the page.
#pragma once

#include "app/ui/settings/settings_card.h"

namespace quillet {

class SettingPageState;

class GeneralSection : public SettingsCard {
  Q_OBJECT

 public:
  explicit GeneralSection(SettingPageState& state, QWidget* parent = nullptr);
};

}  // namespace quillet
