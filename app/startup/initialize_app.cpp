#include "app/startup/initialize_app.h"

#include "app/database/app_database.h"
#include "app/plugins/hot_key_manager.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "cloud/app.h"
#include "cloud/database.h"
#include "cloud/deployment_settings.h"

namespace quillet {

Task<cloud::App*> initializeCloudApp() {
  cloud::DeploymentSettings settings = cloud::DeploymentSettings::load();
  co_return co_await cloud::App::initializeApp(std::move(settings.firebase));
}

Task<void> initializeApp() {
  cloud::App* app = co_await initializeCloudApp();
  // Sent, not waited for; it must come before any other use of the database.
  app->database().setPersistenceEnabled(true);
  co_await HotKeyManager::instance().unregisterAll();
  // Local clip writes reach the cloud sync from the first one on.
  installSyncEntry(SyncHelper::entry());
  co_await AppDatabase::getDatabase();
  co_await restoreCloudSync();
}

}  // namespace quillet
