// The start-up of the app code: the entry points and the start-up sequence.
#pragma once

#include "core/task.h"

namespace quillet {

// Prepares everything before any clip is shown, strictly one step after the
// other: (1) initialises the default cloud app with the deployment's cloud
// options; (2) asks the cloud database to keep its writes on disk as well,
// without waiting; (3) unregisters every global hot key; (4) opens the local
// database; (5) restores the cloud-sync switch and starts following the
// signed-in user. Fails with the failure of the first step that fails; the
// steps after it do not run. Nothing is retried or logged here: the start-up
// screen shows the failure.
Task<void> initializeApp();

// The entry point: installs the start-up screen, which runs initializeApp()
// once, as the root of the user interface, and returns at once. The engine
// context must be bound (the module's entry function does that).
void main();

// The entry point of a separate settings-only application (never started by
// the host): initialises the cloud app, restores the cloud-sync switch, then
// installs the settings application. No database, no hot keys.
Task<void> settingsMain();

}  // namespace quillet
