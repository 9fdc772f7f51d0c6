/*
 * Holds the program's entry points. main installs the start-up screen as the engine's root widget.
 * shutDown tears down in a fixed order, reaching the services through the start-up screen pointer
 * kept here. settingsMain builds a settings-only application over freshly made services.
 */
#include "app/ui/startup/entry_points.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include "app/database/app_database.h"
#include "app/platform/engine_binding.h"
#include "app/services/clipboard_intake.h"
#include "app/startup/initialize_app.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/ui/root/quillet_settings_app.h"
#include "app/ui/startup/windows_startup.h"
#include "core/errors.h"

namespace quillet {

namespace {

// The screen main() installed; it keeps the app's services once the start
// has succeeded.
QPointer<WindowsStartup> startupScreen;

// Throws when no engine context is bound, rather than installing into nothing.
void installRoot(QWidget* root) {
  engine::EngineContext* context = boundEngine();
  if (!context)
    throw StateError(QStringLiteral("No engine is bound to install the user interface in"));
  context->setRootWidget(root);
}

}  // namespace

void main() {
  startupScreen = new WindowsStartup;
  installRoot(startupScreen);
}

void shutDown() {
  // Services exist only after a successful start, so an unfinished or failed start skips this
  // step.
  if (startupScreen && startupScreen->services())
    ClipboardIntake::finishRunsForQuit(*startupScreen->services());
  if (engine::EngineContext* context = boundEngine()) context->setRootWidget(nullptr);
  if (const std::shared_ptr<Database> database = AppDatabase::database()) {
    const Task<void> finished = database->finishWrites();
    // WaitForMoreEvents makes each pass block until an event arrives, instead of spinning, until
    // every pending write has finished.
    while (!finished.isReady())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  destroyDetachedTasks();
}

Task<void> settingsMain() {
  cloud::App* app = co_await initializeCloudApp();
  std::shared_ptr<AppServices> services = makeRunningAppServices(app, nullptr);
  // The switch is restored before the user interface is installed, so the settings screen first
  // shows the restored value.
  co_await services->cloudSync->restore();
  installRoot(new QuilletSettingsApp(SettingsServices::forRunningApp(std::move(services))));
}

}  // namespace quillet
