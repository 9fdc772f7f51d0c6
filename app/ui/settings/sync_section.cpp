/*
 * Assembles the Sync card: the cloud-sync toggle, a divider and the account section. Every
 * callback captures the page state by address, so that state must outlive the card.
 */
#include "app/ui/settings/sync_section.h"

#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/ui/settings/google_account_link_section.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/settings_toggle.h"
#include "app/ui/settings/sync_account_section.h"

namespace quillet {

SyncSection::SyncSection(SettingPageState& state, QWidget* parent) : SettingsCard(parent) {
  const AppLocalizations& t = state.localizations();
  std::function<void(bool)> change;
  // Without preferences the action stays empty, which makes the toggle draw its switch disabled.
  if (state.preferences())
    change = [owner = &state](bool enabled) { owner->setCloudSync(enabled); };

  setObjectName(QStringLiteral("syncCard"));
  auto* toggle = new SettingsToggle(t.syncWithCloud(), QStringLiteral("cloud"),
                                    state.services().cloudSync->state().value(), std::move(change));
  toggle->setObjectName(QStringLiteral("syncWithCloudRow"));
  addRow(toggle);
  addDivider();
  auto* account = new SyncAccountSection(
      t, state.user(), [owner = &state] { owner->selectSection(SettingsSection::kAccount); });
  // The slot exists only when there is a user, which is what makes the dereference of state.user()
  // below sound.
  if (QVBoxLayout* slot = account->linkSlot())
    slot->addWidget(new GoogleAccountLinkSection(
        t, state.user()->providerData, state.isSigningIn(),
        [owner = &state] { owner->linkGoogleAccount(); }, QMargins()));
  addRow(account);
}

}  // namespace quillet
