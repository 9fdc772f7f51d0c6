#include "app/sync/cloud_sync_switch.h"

#include "app/util/logger.h"
#include "app/util/preferences.h"
#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/errors.h"
#include "core/awaitables.h"
#include "core/errors.h"

namespace quillet {

CloudSyncSwitch::CloudSyncSwitch(std::function<cloud::Auth&()> auth, Preferences& preferences)
    : auth_(std::move(auth)), preferences_(preferences) {}

CloudSyncSwitch::CloudSyncSwitch(cloud::App* app, Preferences& preferences)
    : CloudSyncSwitch(
          [app]() -> cloud::Auth& {
            if (!app)
              throw cloud::CloudError(QStringLiteral("no-app"),
                                      QStringLiteral("The cloud app has not been initialised"));
            return app->auth();
          },
          preferences) {}

std::optional<QString> CloudSyncSwitch::signedInUid() {
  const std::optional<cloud::User> user = auth_().currentUser();
  if (!user) return std::nullopt;
  return user->uid;
}

Task<void> CloudSyncSwitch::restore() {
  preferences_.reload();
  bool value = preferences_.getBool(prefkeySyncWithCloud, prefkeySyncWithCloudWhenMissing);
  followedUser_ = signedInUid();
  if (!followedUser_) value = false;
  state_.set(value);
  if (!followedUser_) storeInBackground(false);

  // The stream gives the signed-in user at once (the one just taken, so
  // nothing changes) and then every later change.
  userSubscription_ = auth_().userChanges().listen([this](const std::optional<cloud::User>& user) {
    userChanged(user ? std::optional<QString>(user->uid) : std::nullopt);
  });
  co_return;
}

void CloudSyncSwitch::userChanged(const std::optional<QString>& uid) {
  if (uid == followedUser_) return;
  followedUser_ = uid;
  ++changeCounter_;
  state_.set(false);
  storeInBackground(false);
}

Task<bool> CloudSyncSwitch::setEnabled(bool enabled) {
  userChanged(signedInUid());
  const quint64 call = ++changeCounter_;
  if (!enabled) {
    state_.set(false);
    co_await store(false);
    co_return true;
  }
  if (!followedUser_) co_return false;
  co_await store(true);
  // Only the latest call may switch on, and only for the user it was made for.
  if (changeCounter_ != call || signedInUid() != followedUser_) co_return false;
  state_.set(true);
  co_return true;
}

Task<void> CloudSyncSwitch::store(bool value) {
  AsyncMutex::Lock turn = co_await storeQueue_.lock();
  // A store runs in a turn of the loop of its own, after its caller has moved
  // on: a call made meanwhile is then seen by the caller's checks.
  co_await delay(std::chrono::milliseconds(0));
  if (!preferences_.setBool(prefkeySyncWithCloud, value))
    throw StateError(QStringLiteral("Unable to persist cloud sync preference"));
}

void CloudSyncSwitch::storeInBackground(bool value) {
  auto run = [](std::shared_ptr<CloudSyncSwitch> self, bool value) -> Task<void> {
    try {
      co_await self->store(value);
    } catch (const std::exception& error) {
      appLogger().warning(QStringLiteral("Unable to save sync preference: ") +
                          describeError(error));
    }
  };
  detach(run(shared_from_this(), value));
}

}  // namespace quillet
