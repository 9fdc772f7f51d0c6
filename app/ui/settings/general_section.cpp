/*
 * Builds the General card from SettingPageState: two toggles and the item-click list, each given
 * its current flag and a change action. Each action calls one of the state's bool setters through
 * a member-function pointer. While the preferences handle is null, every action is an empty
 * function, and ItemClickBox disables itself when given one. Rows are separated by dividers.
 */
#include "app/ui/settings/general_section.h"

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/item_click_box.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/settings_row.h"
#include "app/ui/settings/settings_toggle.h"

namespace quillet {

GeneralSection::GeneralSection(SettingPageState& state, QWidget* parent) : SettingsCard(parent) {
  const AppLocalizations& t = state.localizations();
  const bool loaded = state.preferences() != nullptr;
  // The change action of a control: none (disabled) until the preferences
  // have loaded.
  auto action = [owner = &state, loaded](void (SettingPageState::*set)(bool)) {
    std::function<void(bool)> change;
    if (loaded) change = [owner, set](bool value) { (owner->*set)(value); };
    return change;
  };

  setObjectName(QStringLiteral("generalCard"));
  auto* sound =
      new SettingsToggle(t.soundEffects(), QStringLiteral("volumeHigh"), state.soundEffects(),
                         action(&SettingPageState::setSoundEffects));
  sound->setObjectName(QStringLiteral("soundEffectsRow"));
  addRow(sound);
  addDivider();
  auto* animation =
      new SettingsToggle(t.animationEffects(), QStringLiteral("sparkles"), state.animationEffects(),
                         action(&SettingPageState::setAnimationEffects));
  animation->setObjectName(QStringLiteral("animationEffectsRow"));
  addRow(animation);
  addDivider();
  auto* itemClick = new SettingsRow(
      {.title = t.itemClick(),
       .icon = QStringLiteral("cursor"),
       .trailing = new ItemClickBox(t, state.openDetailOnItemTap(),
                                    action(&SettingPageState::setOpenDetailOnItemTap))});
  itemClick->setObjectName(QStringLiteral("itemClickRow"));
  addRow(itemClick);
}

}  // namespace quillet
