// The start-up sequence of the app code (the entry points that run it are in
// app/ui/startup/entry_points.h).
#pragma once

#include <memory>

#include "app/services/app_services.h"
#include "core/task.h"

namespace quillet {

namespace cloud {
class App;
}

class Database;
class Preferences;

// Step 1 of both entry points: the default cloud app from the deployment
// settings (with none, the app starts and every cloud call says "not
// configured").
Task<cloud::App*> initializeCloudApp();

// The app's services over the bound engine's messenger, `app` (may be null:
// no cloud), `database` (may be null: no clip store) and `preferences` (which
// must outlive them): the cloud-sync switch over the two, the image stores
// over the app's storage, and the sync helper over all of them.
std::shared_ptr<AppServices> makeAppServices(cloud::App* app, std::shared_ptr<Database> database,
                                             Preferences& preferences);

// The same over the running program's one preferences store, for its entry
// points.
std::shared_ptr<AppServices> makeRunningAppServices(cloud::App* app,
                                                    std::shared_ptr<Database> database);

// Prepares everything before any clip is shown, strictly one step after the
// other: (1) initialises the default cloud app with the deployment's cloud
// options; (2) asks the cloud database to keep its writes on disk as well,
// without waiting; (3) unregisters every global hot key; (4) opens the local
// database; (5) restores the cloud-sync switch and starts following the
// signed-in user. Fails with the failure of the first step that fails; the
// steps after it do not run. Nothing is retried or logged here: the start-up
// screen shows the failure. Gives the app's services (app_services.h), which
// the start-up screen hands on to the root application.
Task<std::shared_ptr<AppServices>> initializeApp();

}  // namespace quillet
