/*
 * Finds the database folder, opens the app database there once and keeps it in a process-wide
 * pointer. The clip hooks hand committed local writes to the sync entry points without waiting.
 */
#include "app/database/app_database.h"

#include <QDir>

#include <filesystem>
#include <system_error>

#include "app/database/app_schema.h"
#include "app/database/database_error.h"
#include "app/database/sync_entry.h"
#include "app/util/app_paths.h"

namespace quillet {

namespace {

// Function-local static, so the pointer exists before first use; it stays null until getDatabase
// succeeds.
std::shared_ptr<Database>& openedDatabase() {
  static std::shared_ptr<Database> database;
  return database;
}

// A file of that name that another program left is passed over, untouched.
Task<bool> holdsDatabase(const QString& folder) {
  return Database::holdsOwnFile(folder, AppDatabase::kInstanceName, appSchema());
}

void makeFolder(const QString& folder) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
  if (error)
    throw DatabaseError(QStringLiteral("Unable to create the database folder"), folder,
                        QString::fromLocal8Bit(error.message()));
}

}  // namespace

const QString AppDatabase::kInstanceName = QStringLiteral("default");

Task<QString> AppDatabase::windowsDatabaseDirectory() {
  const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
  const QString first = localAppData.isEmpty()
                            ? applicationSupportDirectory() + QStringLiteral("/Database")
                            : localAppData + QStringLiteral("/Quillet/Database");
  // Tried in order: the preferred folder, then the documents folder, and only then is the
  // preferred folder created.
  if (co_await holdsDatabase(first)) co_return first;
  if (const auto documents = documentsDirectory(); documents && co_await holdsDatabase(*documents))
    co_return *documents;
  // The error-code overload reports failure without throwing, so it surfaces as a DatabaseError
  // naming the folder.
  makeFolder(first);
  co_return first;
}

Task<std::shared_ptr<Database>> AppDatabase::getDatabase() {
  const QString folder = co_await windowsDatabaseDirectory();
  auto database = co_await Database::open(folder, kInstanceName, appSchema());
  // Set only after open succeeds; a failed open leaves database() null.
  openedDatabase() = database;
  co_return database;
}

std::shared_ptr<Database> AppDatabase::database() {
  return openedDatabase();
}

AppDatabase& AppDatabase::callback() {
  static AppDatabase callback;
  return callback;
}

void AppDatabase::onInsert(const Clip& clip) {
  // No sync hook set means nothing is sent; detach starts the task without awaiting it.
  if (const auto& insert = syncEntry().insert) detach(insert(clip));
}

void AppDatabase::onUpdate(const Clip& clip) {
  if (const auto& update = syncEntry().update) detach(update(clip));
}

}  // namespace quillet
