#include "app/startup/initialize_app.h"

#include "app/database/app_database.h"
#include "app/platform/engine_binding.h"
#include "app/plugins/hot_key_manager.h"
#include "app/startup/root_views.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "cloud/app.h"
#include "cloud/database.h"
#include "cloud/deployment_settings.h"

namespace quillet {
namespace {

// Step 1 of both entry points: the default cloud app from the deployment
// settings (with none, the app starts and every cloud call says "not
// configured").
Task<cloud::App*> initializeCloudApp() {
  cloud::DeploymentSettings settings = cloud::DeploymentSettings::load();
  co_return co_await cloud::App::initializeApp(std::move(settings.firebase));
}

void installRoot(QWidget* root) {
  engine::EngineContext* context = boundEngine();
  if (!context)
    throw StateError(QStringLiteral("No engine is bound to install the user interface in"));
  context->setRootWidget(root);
}

}  // namespace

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

void main() {
  installRoot(createStartupScreen());
}

Task<void> settingsMain() {
  co_await initializeCloudApp();
  co_await restoreCloudSync();
  installRoot(createSettingsApp());
}

}  // namespace quillet
