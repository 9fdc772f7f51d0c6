#include "app/startup/initialize_app.h"

#include "app/database/app_database.h"
#include "app/platform/engine_binding.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/util/preferences.h"
#include "cloud/app.h"
#include "cloud/database.h"
#include "cloud/deployment_settings.h"

namespace quillet {

Task<cloud::App*> initializeCloudApp() {
  cloud::DeploymentSettings settings = cloud::DeploymentSettings::load();
  co_return co_await cloud::App::initializeApp(std::move(settings.firebase));
}

std::shared_ptr<AppServices> makeAppServices(cloud::App* app, std::shared_ptr<Database> database,
                                             Preferences& preferences) {
  auto services = std::make_shared<AppServices>(appMessenger());
  services->cloudApp = app;
  services->database = std::move(database);
  services->preferences = &preferences;
  // Without an app, every cloud image call fails.
  if (app) services->imageStorage = FirebaseImageStorage(app->storage());
  services->cloudSync = std::make_shared<CloudSyncSwitch>(app, preferences);
  services->syncHelper =
      SyncHelper::create(app, services->cloudSync, services->imageSync(), services->database);
  return services;
}

std::shared_ptr<AppServices> makeRunningAppServices(cloud::App* app,
                                                    std::shared_ptr<Database> database) {
  // The one store of the running program.
  return makeAppServices(app, std::move(database), Preferences::instance());
}

Task<std::shared_ptr<AppServices>> initializeApp() {
  cloud::App* app = co_await initializeCloudApp();
  // Sent, not waited for; it must come before any other use of the database.
  app->database().setPersistenceEnabled(true);
  HotKeyManager hotKeys(appMessenger());
  co_await hotKeys.unregisterAll();
  std::shared_ptr<AppServices> services =
      makeRunningAppServices(app, co_await AppDatabase::getDatabase());
  // Local clip writes reach the cloud sync from the first one on: no screen
  // has written one yet.
  installSyncEntry(services->syncHelper->entry());
  co_await services->cloudSync->restore();
  co_return services;
}

}  // namespace quillet
