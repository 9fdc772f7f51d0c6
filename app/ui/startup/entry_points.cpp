#include "app/ui/startup/entry_points.h"

#include "app/platform/engine_binding.h"
#include "app/startup/initialize_app.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/ui/startup/windows_startup.h"
#include "app/ui/support/root_application.h"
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

Task<void> settingsMain() {
  co_await initializeCloudApp();
  co_await restoreCloudSync();
  // The settings screen is not part of the app yet: its application, with
  // the settings look and the language set-up, shows an empty page.
  installRoot(new RootApplication(Theme::quilletSettings()));
}

}  // namespace quillet
