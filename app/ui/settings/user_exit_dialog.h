// The account dialogs of the settings screen.
//
// UserExitDialog ("Manage Account") offers, in a trailing row: "Delete
// Account…", "Cancel" and "Sign Out".
//   - Sign Out switches cloud sync off and stores it off, then signs out of
//     the cloud, then closes. A failure of either step shows "Unable to sign
//     out. Please try again." and the dialog stays; sync switched off stays
//     off.
//   - Delete Account… closes this dialog and opens the confirmation
//     (MacDeleteAccountDialog) in its place, handing on the window's
//     snack-bar host.
// The confirmation's "Delete Account" switches sync off and stores it off
// (a failure shows "Unable to prepare account deletion. Please try again."
// and touches no cloud data), then deletes the user's cloud images and the
// node users/<uid>. Once the cloud data is gone it signs out, closes the
// confirmation if it is still shown and says "Account deleted". When the
// cloud refuses or cannot be reached, the user stays signed in, the
// confirmation stays open for another try and the failure is reported; the
// local clips are never touched. The account at the authentication service
// itself is not removed.
//
// The dialogs' snack bars always stay 4 seconds.
#pragma once

#include <QPointer>

#include <chrono>
#include <functional>

#include <memory>

#include "app/ui/settings/mac_dialog.h"
#include "app/ui/support/scoped_task.h"
#include "cloud/auth.h"
#include "core/task.h"

namespace quillet {

class CloudSyncSwitch;
class SnackBarHost;
class SyncHelper;

inline constexpr std::chrono::seconds kAccountDialogSnackBar{4};

class UserExitDialog : public MacDialogFrame {
  Q_OBJECT

 public:
  // The manage-account dialog over the window of `anchor`, for the user
  // signed in to `auth`, whose cloud sync `cloudSync` switches and `sync`
  // deletes; the dialog keeps both.
  UserExitDialog(cloud::Auth* auth, std::shared_ptr<CloudSyncSwitch> cloudSync,
                 std::shared_ptr<SyncHelper> sync, QWidget* anchor);

  // Opens the delete confirmation over the window of `anchor`; its reports
  // go to `snackBars`.
  static MacDialogFrame* showDeleteAccountDialog(cloud::Auth* auth,
                                                 std::shared_ptr<CloudSyncSwitch> cloudSync,
                                                 std::shared_ptr<SyncHelper> sync, QWidget* anchor,
                                                 SnackBarHost* snackBars);

 private:
  ScopedTask signOut();
  void deleteAccount();

  cloud::Auth* auth_;
  std::shared_ptr<CloudSyncSwitch> cloudSync_;
  std::shared_ptr<SyncHelper> sync_;
};

// The delete confirmation: "Cancel" and "Delete Account".
class MacDeleteAccountDialog : public MacDialogFrame {
  Q_OBJECT

 public:
  MacDeleteAccountDialog(cloud::Auth* auth, std::shared_ptr<CloudSyncSwitch> cloudSync,
                         std::shared_ptr<SyncHelper> sync, SnackBarHost* snackBars,
                         QWidget* anchor);

 private:
  ScopedTask deleteAccount();

  cloud::Auth* auth_;
  std::shared_ptr<CloudSyncSwitch> cloudSync_;
  std::shared_ptr<SyncHelper> sync_;
  QPointer<SnackBarHost> snackBars_;
};

}  // namespace quillet
