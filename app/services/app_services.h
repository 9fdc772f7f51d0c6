// AppServices: the long-lived services of the running app, in one object.
//
// initializeApp() (app/startup) builds it over the bound engine's messenger
// and hands it on: the start-up screen keeps it and gives it to the root
// application, which gives it to the pages it makes (the clip list, the
// settings). Screens reach these services through it and through no
// process-wide instance of their own, so that a test builds one over fakes:
//
//   test::FakeHost host;                                   // fake plug-ins answer here
//   Preferences preferences(folder.filePath("preferences.ini"));
//   std::shared_ptr<AppServices> services = makeAppServices(
//       nullptr, waitFor(Database::open(folder, name, appSchema())), preferences);
//
// The plug-in clients are the object's own, over its messenger. The other
// members are set by whoever builds it and may stay null where a page does
// not need them (the settings-only application has no database; the clip list
// needs the database, the preferences, the sync switch and the sync helper,
// the settings the preferences, the sync switch and the sync helper).
// makeAppServices() (app/startup) builds them all over one cloud app, one
// database and one preferences store; for the running program,
// initializeApp() gives it the default cloud app, AppDatabase's database and
// the program's preferences store. imageStorage and imageCache are where the
// app's images live, and imageSync() prepares, caches and loads them over
// both. Everything runs on the event loop.
#pragma once

#include <memory>

#include "app/image/firebase_image_storage.h"
#include "app/image/image_clip_sync_service.h"
#include "app/image/image_local_cache.h"
#include "app/plugins/clipboard_watcher.h"
#include "app/plugins/hot_key_manager.h"
#include "app/plugins/text_clipboard.h"
#include "app/plugins/url_launcher.h"

namespace quillet {

namespace cloud {
class App;
}

class CloudSyncSwitch;
class Database;
class Preferences;
class SyncHelper;
namespace codec {
class BinaryMessenger;
}

struct AppServices {
  // Plug-in clients over `messenger`, which must outlive the object.
  explicit AppServices(codec::BinaryMessenger* messenger);
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  // A new image service over imageStorage and imageCache with a new
  // processor: what the screens prepare, cache and load images with.
  ImageClipSyncService imageSync() const;

  cloud::App* cloudApp = nullptr;      // the cloud app (auth, database, storage)
  std::shared_ptr<Database> database;  // the opened local database
  Preferences* preferences = nullptr;  // the preferences store
  FirebaseImageStorage imageStorage;   // images in the cloud
  ImageLocalCache imageCache;          // images on this device
  // The cloud-sync switch: state(), restore() and setEnabled() (over
  // `preferences`, which outlives it). The sync helper and the settings
  // screen share it.
  std::shared_ptr<CloudSyncSwitch> cloudSync;
  // The cloud mirror of the local store, over cloudApp, cloudSync, the image
  // service and `database`.
  std::shared_ptr<SyncHelper> syncHelper;

  // The clipboard intake's runs over these services (ClipboardIntake) that
  // have not ended, and whether the app's end has begun, after which no
  // clipboard change is taken in: ClipboardIntake::finishRunsForQuit(). A
  // run holds it, not the services, which it may outlive.
  struct IntakeRuns {
    int running = 0;
    bool quitBegun = false;
  };
  const std::shared_ptr<IntakeRuns> intakeRuns = std::make_shared<IntakeRuns>();

  codec::BinaryMessenger* const messenger;  // the channels to the host and the plug-ins
  ClipboardWatcher clipboardWatcher;
  HotKeyManager hotKeys;
  TextClipboard textClipboard;
  UrlLauncher urlLauncher;
};

}  // namespace quillet
