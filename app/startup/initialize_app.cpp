#include "app/startup/initialize_app.h"

#include "app/database/app_database.h"
#include "app/image/image_services.h"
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

std::shared_ptr<AppServices> makeAppServices(cloud::App* app) {
  auto services = std::make_shared<AppServices>(appMessenger());
  services->cloudApp = app;
  services->preferences = &Preferences::instance();
  services->cloudSync = &cloudSyncSwitch();
  services->imageStorage = ImageServices::storage();
  services->imageCache = ImageServices::cache();
  return services;
}

Task<std::shared_ptr<AppServices>> initializeApp() {
  cloud::App* app = co_await initializeCloudApp();
  // Sent, not waited for; it must come before any other use of the database.
  app->database().setPersistenceEnabled(true);
  std::shared_ptr<AppServices> services = makeAppServices(app);
  co_await services->hotKeys.unregisterAll();
  // Local clip writes reach the cloud sync from the first one on.
  installSyncEntry(SyncHelper::entry());
  services->database = co_await AppDatabase::getDatabase();
  co_await restoreCloudSync();
  co_return services;
}

}  // namespace quillet
