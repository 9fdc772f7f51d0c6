// What the pages of the app's real routes need in a test: the app's services
// over the fake host, with a fresh database with the app's tables, a
// preferences store of its own, and a
// clipboard watcher plug-in on the fake host that records its calls.
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/services/app_services.h"
#include "app/startup/initialize_app.h"
#include "app/util/preferences.h"
#include "core/wait.h"
#include "engine/codec/method_channel.h"
#include "tests/app/platform/fake_host.h"

namespace quillet::test {

class ClipListBackend {
 public:
  explicit ClipListBackend(FakeHost& host) {
    services = makeAppServices(
        nullptr, waitFor(Database::open(folder_.path(), QStringLiteral("default"), appSchema())),
        preferences_);
    host.handle("quillet/clipboard_watcher",
                [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
                  watcherCalls.push_back(call.method);
                  result->success();
                });
  }

  // Waits until every start of the watcher was followed by its stop and the
  // replies have come back: the pages are gone and nothing is left on its way
  // between them and the fake host.
  bool waitForWatcherStopped() {
    const bool stopped = waitUntil([&] {
      int running = 0;
      for (const std::string& method : watcherCalls) running += method == "start" ? 1 : -1;
      return running == 0;
    });
    QCoreApplication::processEvents();
    return stopped;
  }

  std::vector<std::string> watcherCalls;

 private:
  // Outlives the database and the preferences store made in it.
  QTemporaryDir folder_;
  Preferences preferences_{folder_.filePath(QStringLiteral("preferences.ini"))};

 public:
  std::shared_ptr<AppServices> services;
};

}  // namespace quillet::test
