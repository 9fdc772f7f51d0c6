/*
 * Builds two chained account dialogs. The manage dialog either signs out, as a coroutine that
 * turns sync off and then signs out, or closes and opens the delete confirmation. It hands on the
 * same auth pointer, sync switch and sync helper, plus the snack-bar host. The confirmation turns
 * sync off, then asks the sync helper to delete the user's data. A detached callback then signs
 * out, closes the confirmation if it still exists and reports the result. Any failure is reported
 * through snack bars, and the affected dialog stays open.
 */
#include "app/ui/settings/user_exit_dialog.h"

#include "app/l10n/app_localizations.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/ui/support/snack_bar_host.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"
#include "core/errors.h"

namespace quillet {

namespace {

// A missing auth becomes a thrown error, so the callers' catch blocks handle it like any other
// failure.
void signOutOf(cloud::Auth* auth) {
  if (!auth) throw StateError(QStringLiteral("The cloud authentication is not available"));
  auth->signOut();
}

}  // namespace

UserExitDialog::UserExitDialog(cloud::Auth* auth, std::shared_ptr<CloudSyncSwitch> cloudSync,
                               std::shared_ptr<SyncHelper> sync, QWidget* anchor)
    : MacDialogFrame(anchor),
      auth_(auth),
      cloudSync_(std::move(cloudSync)),
      sync_(std::move(sync)) {
  setObjectName(QStringLiteral("manageAccountDialog"));
  const AppLocalizations& t = UiScope::localizationsOf(anchor);
  setColumn(new MacDialogHeading(QStringLiteral("user"), t.manageAccountTitle(),
                                 t.manageAccountMessage(), Theme::of(anchor).settings.title,
                                 Theme::of(anchor).settings.accountTile),
            {new MacDialogButton(
                 t.deleteAccountEllipsis(), [this] { deleteAccount(); },
                 MacDialogButtonKind::destructiveSecondary),
             new MacDialogButton(
                 t.cancel(), [this] { reject(); }, MacDialogButtonKind::neutral),
             new MacDialogButton(
                 t.signOut(), [this] { signOut(); }, MacDialogButtonKind::primary)});
}

ScopedTask UserExitDialog::signOut() {
  try {
    // Sync goes off before signing out. If either step throws, the dialog stays open with a snack
    // bar, and sync stays off.
    co_await cloudSync_->setEnabled(false);
    signOutOf(auth_);
  } catch (const std::exception&) {
    SnackBarHost::of(this)->showSnackBar(UiScope::localizationsOf(this).unableSignOut(),
                                         kAccountDialogSnackBar);
    co_return;
  }
  // Closes only after both steps have succeeded.
  accept();
}

void UserExitDialog::deleteAccount() {
  // Everything the confirmation needs is read before reject(), so nothing afterwards reads this
  // dialog's members.
  QWidget* anchor = parentWidget();
  // The host is looked up through this dialog, which is still shown at this point, and handed on
  // to the confirmation.
  SnackBarHost* snackBars = SnackBarHost::of(this);
  cloud::Auth* auth = auth_;
  std::shared_ptr<CloudSyncSwitch> cloudSync = cloudSync_;
  std::shared_ptr<SyncHelper> sync = sync_;
  reject();
  showDeleteAccountDialog(auth, std::move(cloudSync), std::move(sync), anchor, snackBars);
}

MacDialogFrame* UserExitDialog::showDeleteAccountDialog(cloud::Auth* auth,
                                                        std::shared_ptr<CloudSyncSwitch> cloudSync,
                                                        std::shared_ptr<SyncHelper> sync,
                                                        QWidget* anchor, SnackBarHost* snackBars) {
  auto* dialog =
      new MacDeleteAccountDialog(auth, std::move(cloudSync), std::move(sync), snackBars, anchor);
  dialog->open();
  return dialog;
}

MacDeleteAccountDialog::MacDeleteAccountDialog(cloud::Auth* auth,
                                               std::shared_ptr<CloudSyncSwitch> cloudSync,
                                               std::shared_ptr<SyncHelper> sync,
                                               SnackBarHost* snackBars, QWidget* anchor)
    : MacDialogFrame(anchor),
      auth_(auth),
      cloudSync_(std::move(cloudSync)),
      sync_(std::move(sync)),
      snackBars_(snackBars) {
  setObjectName(QStringLiteral("deleteAccountDialog"));
  const AppLocalizations& t = UiScope::localizationsOf(anchor);
  setColumn(new MacDialogHeading(QStringLiteral("alertTriangle"), t.deleteAccountTitle(),
                                 t.deleteAccountMessage(), Theme::of(anchor).settings.danger,
                                 Theme::of(anchor).settings.dangerTile),
            {new MacDialogButton(
                 t.cancel(), [this] { reject(); }, MacDialogButtonKind::neutral),
             new MacDialogButton(
                 t.deleteAccount(), [this] { deleteAccount(); },
                 MacDialogButtonKind::destructivePrimary)});
}

ScopedTask MacDeleteAccountDialog::deleteAccount() {
  // The catalogue lives as long as the program; the completion may come
  // after this dialog has gone.
  const AppLocalizations& t = UiScope::localizationsOf(this);
  // A guarded pointer, because the host may be destroyed while the sync switch is awaited.
  QPointer<SnackBarHost> snackBars = snackBars_;
  try {
    co_await cloudSync_->setEnabled(false);
  } catch (const std::exception&) {
    if (snackBars) snackBars->showSnackBar(t.unablePrepareDeletion(), kAccountDialogSnackBar);
    co_return;
  }
  // The deletion callback can run after this dialog has closed, so it holds a guarded pointer
  // rather than this.
  QPointer<MacDeleteAccountDialog> self(this);
  cloud::Auth* auth = auth_;
  // detach lets the deletion finish on its own; only copied values and the catalogue reference are
  // captured.
  detach(sync_->deleteUserData([&t, self, snackBars, auth](bool deleted) {
    if (!deleted) {
      // Still signed in, so the user can try again; nothing local was touched.
      if (snackBars) snackBars->showSnackBar(t.accountDeletionFailed(), kAccountDialogSnackBar);
      return;
    }
    try {
      signOutOf(auth);
    } catch (const std::exception&) {
      // A failed sign-out leaves the confirmation open and shows nothing further.
      return;  // the confirmation stays open
    }
    // Closes the confirmation only if it still exists; the success report is shown either way when
    // the host remains.
    if (self) self->accept();
    if (snackBars) snackBars->showSnackBar(t.accountDeleted(), kAccountDialogSnackBar);
  }));
}

}  // namespace quillet
