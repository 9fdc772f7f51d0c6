// The start-up sequence of the app code (the entry points that run it are in
// app/ui/startup/entry_points.h).
#pragma once

#include "core/task.h"

namespace cloud {
class App;
}

namespace quillet {

// Step 1 of both entry points: the default cloud app from the deployment
// settings (with none, the app starts and every cloud call says "not
// configured").
Task<cloud::App*> initializeCloudApp();

// Prepares everything before any clip is shown, strictly one step after the
// other: (1) initialises the default cloud app with the deployment's cloud
// options; (2) asks the cloud database to keep its writes on disk as well,
// without waiting; (3) unregisters every global hot key; (4) opens the local
// database; (5) restores the cloud-sync switch and starts following the
// signed-in user. Fails with the failure of the first step that fails; the
// steps after it do not run. Nothing is retried or logged here: the start-up
// screen shows the failure.
Task<void> initializeApp();

}  // namespace quillet
