// One device of the two-device sync test: a process with its own cloud app,
// its own local database (in the home the test gives it) and the cloud sync
// as the app runs it. The cloud app and the database are process-wide, so two
// devices need two processes.
//
//   sync_device <options.json>
//
// It reads commands from standard input, one per line, and answers each on
// one line of standard output, "ok ..." or "error <text>", once the command
// has done its local part (the cloud work it starts runs on):
//
//   signin <Google ID token>   signs in and switches sync on; "ok <uid>"
//   observe                    starts the cloud observers
//   insert <clip JSON>         a local insert (as the clipboard intake makes)
//   update <clip JSON>         a local update (pin, title)
//   recycle <clip JSON>        a move to the recycle bin
//   delete <clip JSON>         a local delete
//   dump                       "ok <JSON array>": the listed clips' maps
//   quit
//
// Clip JSON is the map form of the clip on one line.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app/database/app_database.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/sync/sync_helper.h"
#include "app/util/preferences.h"
#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/database.h"
#include "cloud/json.h"
#include "core/awaitables.h"
#include "core/completer.h"
#include "core/errors.h"

namespace quillet {
namespace {

void answer(const QString& line) {
  std::cout << line.toStdString() << std::endl;
}

cloud::AppOptions readOptions(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) throw StateError(QStringLiteral("cannot read ") + file);
  const QJsonObject json = QJsonDocument::fromJson(in.readAll()).object();
  cloud::AppOptions options;
  options.apiKey = json[QStringLiteral("apiKey")].toString();
  options.appId = json[QStringLiteral("appId")].toString();
  options.projectId = json[QStringLiteral("projectId")].toString();
  options.databaseURL = json[QStringLiteral("databaseURL")].toString();
  options.storageBucket = json[QStringLiteral("storageBucket")].toString();
  options.identityToolkitUrl = json[QStringLiteral("identityToolkitUrl")].toString();
  options.secureTokenUrl = json[QStringLiteral("secureTokenUrl")].toString();
  options.storageUrl = json[QStringLiteral("storageUrl")].toString();
  options.extraCaCertificatesFile = json[QStringLiteral("extraCaCertificatesFile")].toString();
  return options;
}

Clip clipArgument(const QString& json) {
  return Clip::fromMap(cloud::parseJson(json.toUtf8()).toMap());
}

class Device {
 public:
  Task<void> start(cloud::AppOptions options) {
    cloud::App* app = app_ = co_await cloud::App::initializeApp(std::move(options));
    // As the app does at start: writes made while the cloud cannot be
    // reached wait on disk and go out later.
    app->database().setPersistenceEnabled(true);
    database_ = co_await AppDatabase::getDatabase();
    cloudSync_ = std::make_shared<CloudSyncSwitch>(app, preferences_);
    sync_ = SyncHelper::create(*app, cloudSync_, database_);
    installSyncEntry(sync_->entry());
    co_await cloudSync_->restore();
  }

  void stop() {
    if (sync_) sync_->stopObserving();
  }

  // Runs one command; the answer's text.
  Task<QString> run(QString line) {
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1);
    ClipReop clips(database_);
    if (command == QLatin1String("signin")) {
      const cloud::User user =
          co_await app_->auth().signInWithCredential(cloud::GoogleCredential{argument, {}});
      // The switch turns itself off when it hears of the new user; switch
      // on again until it stays on.
      while (!co_await cloudSync_->setEnabled(true)) co_await delay(std::chrono::milliseconds(10));
      co_return QStringLiteral("ok ") + user.uid;
    }
    if (command == QLatin1String("observe")) {
      sync_->stopObserving();
      sync_->observeRemoteDataChanged(clips);
      detach(sync_->observeRemoteFolderChanged(FolderRepo(database_)));
    } else if (command == QLatin1String("insert")) {
      co_await clips.insert(clipArgument(argument));
    } else if (command == QLatin1String("update")) {
      co_await clips.update(clipArgument(argument));
    } else if (command == QLatin1String("recycle")) {
      co_await clips.dropToRecycle(clipArgument(argument));
    } else if (command == QLatin1String("delete")) {
      co_await clips.remove(clipArgument(argument));
    } else if (command == QLatin1String("dump")) {
      co_return QStringLiteral("ok ") + co_await dump(clips);
    } else {
      throw StateError(QStringLiteral("unknown command: ") + command);
    }
    co_return QStringLiteral("ok");
  }

 private:
  // The first emission of the live list: what the list screen would show.
  static Task<QString> dump(ClipReop& clips) {
    Completer<ClipList> listed;
    Subscription subscription = clips.clipsStream().listen(
        [listed](const ClipList& list) mutable { listed.complete(list); },
        [listed](std::exception_ptr error) mutable { listed.completeError(error); });
    const ClipList list = co_await listed.task();
    QJsonArray array;
    for (const Clip& clip : list)
      array.append(QJsonDocument::fromJson(clip.toJson().toUtf8()).object());
    co_return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
  }

  cloud::App* app_ = nullptr;
  std::shared_ptr<Database> database_;
  // The program's preferences file, in the home the test gives the device.
  Preferences preferences_{Preferences::defaultFilePath()};
  std::shared_ptr<CloudSyncSwitch> cloudSync_;
  std::shared_ptr<SyncHelper> sync_;
};

// Commands run one after the other, in the order they came.
Task<void> serve(Device& device, StreamController<QString>& lines) {
  std::deque<QString> pending;
  Completer<void> more;
  bool ended = false;
  Subscription subscription = lines.stream().listen([&](const QString& line) {
    if (line == QLatin1String("quit"))
      ended = true;
    else
      pending.push_back(line);
    more.complete();
  });
  while (true) {
    while (!pending.empty()) {
      const QString line = pending.front();
      pending.pop_front();
      try {
        answer(co_await device.run(line));
      } catch (...) {
        answer(QStringLiteral("error ") + describeError(std::current_exception()));
      }
    }
    if (ended) co_return;
    more = Completer<void>();
    co_await more.task();
  }
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
  using namespace quillet;
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: sync_device <options.json>\n";
    return 2;
  }
  Device device;
  StreamController<QString> lines;
  Task<void> started = device.start(readOptions(QString::fromLocal8Bit(argv[1])));
  Task<void> served;
  auto serveWhenStarted = [&]() -> Task<void> {
    try {
      co_await started;
    } catch (...) {
      answer(QStringLiteral("error ") + describeError(std::current_exception()));
      QCoreApplication::exit(1);
      co_return;
    }
    answer(QStringLiteral("ready"));
    co_await serve(device, lines);
    QCoreApplication::quit();
  };
  served = serveWhenStarted();

  // Standard input is read on a thread of its own; each line is handed to
  // the event loop.
  std::thread reader([&lines] {
    std::string line;
    while (std::getline(std::cin, line)) {
      const QString text = QString::fromStdString(line);
      postToEventLoop([&lines, text] { lines.add(text); });
    }
    postToEventLoop([&lines] { lines.add(QStringLiteral("quit")); });
  });
  reader.detach();
  const int status = app.exec();
  device.stop();
  // As the app does when it quits: cloud work still under way ends here.
  destroyDetachedTasks();
  return status;
}
