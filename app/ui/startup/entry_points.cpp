#include "app/ui/startup/entry_points.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "app/database/app_database.h"
#include "app/platform/engine_binding.h"
#include "app/startup/initialize_app.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/ui/root/quillet_settings_app.h"
#include "app/ui/startup/windows_startup.h"
#include "core/errors.h"

namespace quillet {

namespace {

void installRoot(QWidget* root) {
  engine::EngineContext* context = boundEngine();
  if (!context)
    throw StateError(QStringLiteral("No engine is bound to install the user interface in"));
  context->setRootWidget(root);
}

}  // namespace

void main() {
  installRoot(new WindowsStartup);
}

void shutDown() {
  if (engine::EngineContext* context = boundEngine()) context->setRootWidget(nullptr);
  if (const std::shared_ptr<Database> database = AppDatabase::database()) {
    const Task<void> finished = database->finishWrites();
    while (!finished.isReady())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  destroyDetachedTasks();
}

Task<void> settingsMain() {
  cloud::App* app = co_await initializeCloudApp();
  std::shared_ptr<AppServices> services = makeRunningAppServices(app, nullptr);
  co_await services->cloudSync->restore();
  installRoot(new QuilletSettingsApp(SettingsServices::forRunningApp(std::move(services))));
}

}  // namespace quillet
