// The Sync section: the cloud-sync switch and the account it would use.
#include <QPointer>
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/ui/settings/google_account_link_section.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/settings_card.h"
#include "app/ui/settings/settings_toggle.h"
#include "app/ui/settings/sync_account_section.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/text_button.h"

namespace quillet {

QWidget* SettingPageState::buildSyncSection() {
  const AppLocalizations& t = localizations();
  std::function<void(bool)> change;
  if (preferences_) change = [this](bool enabled) { setCloudSync(enabled); };

  auto* card = new SettingsCard;
  card->setObjectName(QStringLiteral("syncCard"));
  auto* toggle = new SettingsToggle(t.syncWithCloud(), QStringLiteral("cloud"),
                                    services_.cloudSync->state().value(), std::move(change));
  toggle->setObjectName(QStringLiteral("syncWithCloudRow"));
  card->addRow(toggle);
  card->addDivider();
  auto* account =
      new SyncAccountSection(t, user_, [this] { selectSection(SettingsSection::kAccount); });
  if (QVBoxLayout* slot = account->linkSlot())
    slot->addWidget(new GoogleAccountLinkSection(
        t, user_->providerData, signingIn_, [this] { linkGoogleAccount(); }, QMargins()));
  card->addRow(account);
  return card;
}

ScopedTask SettingPageState::setCloudSync(bool enabled) {
  if (enabled && !user_) {
    remindSignInDialog();
    co_return;
  }
  try {
    // The switch shows the outcome through its state; a false result (not
    // switched on) changes nothing here.
    co_await services_.cloudSync->setEnabled(enabled);
  } catch (const std::exception&) {
    showError(localizations().unableUpdateSync());
  }
}

void SettingPageState::remindSignInDialog() {
  if (!page_) return;
  const AppLocalizations& t = localizations();
  auto* dialog = new AlertDialog(page_);
  dialog->setObjectName(QStringLiteral("signInReminder"));
  dialog->setTitle(t.signInQuestion());
  dialog->setMessage(t.mustSignInBeforeSync());
  QPointer<SettingPageState> self(this);
  dialog->addAction(t.cancel(), QColor(0x8E, 0x8E, 0x93), [dialog] { dialog->reject(); });
  dialog->addAction(t.signInAction(), Qt::black, [dialog, self] {
    dialog->accept();
    if (self) self->selectSection(SettingsSection::kAccount);
  });
  dialog->open();
}

}  // namespace quillet
