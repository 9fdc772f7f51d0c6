// The General section: the copy sound, the tray animation and what a click
// on a clip does. The controls write the preferences the clipboard intake
// and the clip list read.
#include <QWidget>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/item_click_box.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/settings_card.h"
#include "app/ui/settings/settings_row.h"
#include "app/ui/settings/settings_toggle.h"
#include "app/util/preferences.h"

namespace quillet {

QWidget* SettingPageState::buildGeneralSection() {
  const AppLocalizations& t = localizations();
  const bool loaded = preferences_ != nullptr;
  auto action = [this, loaded](bool SettingPageState::*flag, const char* key) {
    std::function<void(bool)> change;
    if (loaded) change = [this, flag, key](bool value) { setPreference(flag, key, value); };
    return change;
  };

  auto* card = new SettingsCard;
  card->setObjectName(QStringLiteral("generalCard"));
  auto* sound = new SettingsToggle(t.soundEffects(), QStringLiteral("volumeHigh"), soundEffects_,
                                   action(&SettingPageState::soundEffects_, prefkeySoundEffects));
  sound->setObjectName(QStringLiteral("soundEffectsRow"));
  card->addRow(sound);
  card->addDivider();
  auto* animation =
      new SettingsToggle(t.animationEffects(), QStringLiteral("sparkles"), animationEffects_,
                         action(&SettingPageState::animationEffects_, prefkeyAnimationEffects));
  animation->setObjectName(QStringLiteral("animationEffectsRow"));
  card->addRow(animation);
  card->addDivider();
  auto* itemClick =
      new SettingsRow({.title = t.itemClick(),
                       .icon = QStringLiteral("cursor"),
                       .trailing = new ItemClickBox(t, openDetailOnItemTap_,
                                                    action(&SettingPageState::openDetailOnItemTap_,
                                                           prefkeyOpenDetailOnItemTap))});
  itemClick->setObjectName(QStringLiteral("itemClickRow"));
  card->addRow(itemClick);
  return card;
}

}  // namespace quillet
