// AppDatabase: where the app's database lives, its opening, and the hooks
// that hand local clip writes to the cloud sync.
//
// getDatabase() is called once, at start-up; the database stays open for the
// life of the process in AppDatabase::database(), over which the screens build
// their stores.
#pragma once

#include <QString>

#include <memory>

#include "app/database/database.h"
#include "app/model/clip.h"
#include "core/task.h"

namespace quillet {

class AppDatabase {
 public:
  // The database's instance name: its file is "default.sqlite".
  static const QString kInstanceName;

  // The folder the database is opened in: "$LOCALAPPDATA/Quillet/Database"
  // when LOCALAPPDATA is set and not empty, else the application-support
  // folder's "Database" folder. An existing database there is used; else one
  // in the documents folder is used where it is (never moved or copied);
  // else the first folder is made, with every missing parent. Only our own
  // files count (Database::holdsOwnFile): a "default.sqlite" of another
  // program is passed over and never opened for writing. Fails with a
  // DatabaseError when that folder cannot be made.
  static Task<QString> windowsDatabaseDirectory();

  // Opens the database in windowsDatabaseDirectory() with the app's tables
  // and keeps it in database(). Fails with a DatabaseError naming the file;
  // a second call fails because the database is already open.
  static Task<std::shared_ptr<Database>> getDatabase();

  // The opened database; null until getDatabase() has opened it.
  static std::shared_ptr<Database> database();

  // The one shared hooks value, made at its first use.
  static AppDatabase& callback();

  // Hooks called by the clip store once a local insert's or update's write
  // transaction has committed, before the write ends and before the next
  // transaction starts (never for a write that failed or was rolled back):
  // they start SyncHelper.insert or SyncHelper.update (sync_entry.h) and do
  // not wait.
  void onInsert(const Clip& clip);
  void onUpdate(const Clip& clip);

 private:
  AppDatabase() = default;
};

}  // namespace quillet
