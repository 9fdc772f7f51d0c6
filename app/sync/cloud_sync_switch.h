// The cloud-sync switch: whether the user has switched cloud sync on, stored in
// the preferences, and tied to the signed-in cloud user.
//
// The rules, in short:
// - state() is false from the start until restore() sets it from the stored
//   value; it is false whenever nobody is signed in.
// - Every change of the signed-in user (another user, or signing out) turns the
//   switch off and stores it off; the user has to switch it on again.
// - Stores of the value run one at a time, in the order they were asked for, so
//   the last asked-for value is the one that stays stored.
// - setEnabled(true) that is overtaken by a later call or by a change
//   of user before its store has ended yields false and leaves the switch alone.
//
// The app's one switch belongs to its AppServices (app/services), which
// makeAppServices() builds; it is always held by a shared_ptr, which the sync
// helper and the settings screen share, and a store that runs on in the
// background keeps it.
//
// Everything runs on the event loop.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/async_mutex.h"
#include "core/observable.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet::cloud {
class App;
class Auth;
}  // namespace quillet::cloud

namespace quillet {

class Preferences;

// Always held by a shared_ptr (std::make_shared): restore() and a change of
// user start background stores that keep the switch.
class CloudSyncSwitch : public std::enable_shared_from_this<CloudSyncSwitch> {
 public:
  // `auth` gives the cloud authentication to follow; it is asked for when the
  // switch needs it. The value is stored in `preferences`, which must outlive
  // the switch.
  CloudSyncSwitch(std::function<cloud::Auth&()> auth, Preferences& preferences);
  // Over the authentication of `app`; with no app, asking for it fails with
  // CloudError "no-app".
  CloudSyncSwitch(cloud::App* app, Preferences& preferences);

  // True while the user has switched sync on (and a user is signed in).
  Observable<bool>& state() { return state_; }

  // Sets the switch from the stored preference and starts following the
  // signed-in user. Fails when the preferences cannot be reloaded.
  Task<void> restore();

  // Switches sync on or off. True when the switch now has the asked-for value;
  // false when switching on was not possible (nobody signed in, or a later
  // call or a change of user overtook this one). Fails with StateError
  // "Unable to persist cloud sync preference" when the value cannot be stored.
  Task<bool> setEnabled(bool enabled);

  // The uid the switch belongs to, and the count of calls and user changes.
  const std::optional<QString>& followedUser() const { return followedUser_; }
  quint64 changeCounter() const { return changeCounter_; }

 private:
  std::optional<QString> signedInUid();
  void userChanged(const std::optional<QString>& uid);
  // Queues a store of the value; the task ends when that store has ended.
  Task<void> store(bool value);
  // A store nobody waits for: its failure becomes a warning line. It keeps
  // the switch alive while it runs.
  void storeInBackground(bool value);

  std::function<cloud::Auth&()> auth_;
  Preferences& preferences_;
  Observable<bool> state_{false};
  std::optional<QString> followedUser_;
  quint64 changeCounter_ = 0;
  AsyncMutex storeQueue_;
  Subscription userSubscription_;
};

}  // namespace quillet
