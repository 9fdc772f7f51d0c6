// Where the app's database lives and how it is opened.
#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/database/app_database.h"
#include "app/database/app_schema.h"
#include "app/database/database_error.h"
#include "app/repository/clip_reop.h"
#include "core/wait.h"
#include "tests/app/database/store_fixture.h"
#include "tests/support/temp_env.h"

namespace quillet {
namespace {

class AppDatabaseTest : public ::testing::Test {
 protected:
  QString support() const {
    return home.dataHome() + QStringLiteral("/com.vessant.orrel/quillet_desk/Database");
  }
  QString documents() const { return home.path() + QStringLiteral("/Documents"); }
  QString localAppData() const { return home.path() + QStringLiteral("/Local AppData"); }
  QString underLocalAppData() const { return localAppData() + QStringLiteral("/Quillet/Database"); }

  // A database with one clip in the folder.
  static void placeDatabase(const QString& folder, const QString& clip) {
    ASSERT_TRUE(QDir().mkpath(folder));
    auto database = waitFor(Database::open(folder, QStringLiteral("default"), appSchema()));
    waitFor(ClipReop(database).insert(test::textClip(clip, 1)));
  }

  test::TempHome home;
};

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs SQL on a file past the app's code, as another program would.
void runSql(const QString& path, const char* sql) {
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &connection), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(connection);
}

qint64 applicationIdOf(const QString& path) {
  sqlite3* connection = nullptr;
  qint64 id = -1;
  if (sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA application_id", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      id = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(connection);
  return id;
}

struct FolderCase {
  const char* name;
  std::optional<QByteArray> localAppData;  // relative to the test's home
  QStringList holdingADatabase;            // folders (by role) that hold one beforehand
  QString chosen;                          // role of the folder chosen
};

TEST_F(AppDatabaseTest, ChoosesTheFolder) {
  const std::vector<FolderCase> cases = {
      {"nothing anywhere", std::nullopt, {}, "support"},
      {"LOCALAPPDATA empty", QByteArray(""), {}, "support"},
      {"LOCALAPPDATA set", QByteArray("/Local AppData"), {}, "local"},
      {"only in the documents folder", std::nullopt, {"documents"}, "documents"},
      {"only in the documents folder, LOCALAPPDATA set",
       QByteArray("/Local AppData"),
       {"documents"},
       "documents"},
      {"in both", std::nullopt, {"support", "documents"}, "support"},
      {"in both, LOCALAPPDATA set", QByteArray("/Local AppData"), {"local", "documents"}, "local"},
      {"LOCALAPPDATA set, one in the support folder only",
       QByteArray("/Local AppData"),
       {"support"},
       "local"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome fresh;
    const QString homePath = fresh.path();
    const std::map<QString, QString> folders = {
        {"support", fresh.dataHome() + QStringLiteral("/com.vessant.orrel/quillet_desk/Database")},
        {"documents", homePath + QStringLiteral("/Documents")},
        {"local", homePath + QStringLiteral("/Local AppData/Quillet/Database")}};
    std::optional<QByteArray> variable;
    if (c.localAppData)
      variable = c.localAppData->isEmpty() ? QByteArray() : homePath.toUtf8() + *c.localAppData;
    test::ScopedEnv env("LOCALAPPDATA", variable);
    for (const QString& role : c.holdingADatabase) placeDatabase(folders.at(role), role);

    EXPECT_EQ(waitFor(AppDatabase::windowsDatabaseDirectory()), folders.at(c.chosen));
    // The folder that is chosen exists; a first folder that is not chosen was
    // not made.
    EXPECT_TRUE(QFileInfo(folders.at(c.chosen)).isDir());
    const QString first = c.localAppData && !c.localAppData->isEmpty() ? "local" : "support";
    if (c.chosen != first) EXPECT_FALSE(QFileInfo::exists(folders.at(first)));
  }
}

TEST_F(AppDatabaseTest, AFirstFolderThatCannotBeMadeFailsTheChoice) {
  // A file where a parent folder should be.
  QFile blocker(home.dataHome());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  try {
    waitFor(AppDatabase::windowsDatabaseDirectory());
    FAIL() << "a folder was chosen";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.message().left(error.message().indexOf(QLatin1Char(':'))),
              QStringLiteral("Unable to create the database folder ") + support());
    EXPECT_FALSE(error.reason().isEmpty());
  }
}

TEST_F(AppDatabaseTest, OpensTheDatabaseWhereItWasFoundAndKeepsIt) {
  placeDatabase(documents(), QStringLiteral("from the documents folder"));
  auto database = waitFor(AppDatabase::getDatabase());
  EXPECT_EQ(AppDatabase::database(), database);
  EXPECT_EQ(database->path(), documents() + QStringLiteral("/default.sqlite"));
  EXPECT_TRUE(
      waitFor(ClipReop(database).getByContent(QStringLiteral("from the documents folder"))));
  // Opened where it is: nothing was made in the first folder.
  EXPECT_FALSE(QFileInfo::exists(support()));

  // A second opening is refused, and the first stays.
  EXPECT_THROW(waitFor(AppDatabase::getDatabase()), DatabaseError);
  EXPECT_EQ(AppDatabase::database(), database);
}

// How often the file is closed, having been only read, while fn runs (by
// anyone). Opens are watched too: they keep two such closes apart, which
// the kernel would otherwise report as one.
int readingClosesOf(const QString& path, const std::function<void()>& fn) {
  const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watcher < 0 || inotify_add_watch(watcher, QFile::encodeName(path).constData(),
                                       IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
    ADD_FAILURE() << "cannot watch " << path.toStdString();
    return -1;
  }
  fn();
  int closes = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t length; (length = ::read(watcher, buffer, sizeof buffer)) > 0;)
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_CLOSE_NOWRITE) ++closes;
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  ::close(watcher);
  return closes;
}

// At a start the file's header is read once, when the folder is chosen; the
// opening leaves it to SQLite, whose connections keep the file open.
TEST_F(AppDatabaseTest, TheStartReadsTheFilesHeaderOnce) {
  placeDatabase(support(), QStringLiteral("kept"));
  std::shared_ptr<Database> database;
  const int reads = readingClosesOf(support() + QStringLiteral("/default.sqlite"), [&] {
    const QString folder = waitFor(AppDatabase::windowsDatabaseDirectory());
    database = waitFor(Database::open(folder, AppDatabase::kInstanceName, appSchema()));
  });
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(waitFor(ClipReop(database).getByContent(QStringLiteral("kept"))));
}

// A "default.sqlite" that another program left in the documents folder is
// passed over: the app makes its own folder and never writes to the stranger.
TEST_F(AppDatabaseTest, PassesOverAnotherProgramsFileInTheDocumentsFolder) {
  struct Stranger {
    const char* name;
    std::function<void(const QString& path)> make;
  };
  const std::vector<Stranger> strangers = {
      {"another program's tables",
       [](const QString& path) {
         runSql(path, "PRAGMA user_version = 1; CREATE TABLE Recipes (id INTEGER PRIMARY KEY)");
       }},
      {"our tables under another program's mark",
       [](const QString& path) {
         runSql(path,
                "PRAGMA user_version = 1; PRAGMA application_id = 7;"
                "CREATE TABLE Clip (id INTEGER PRIMARY KEY); CREATE TABLE Folder (id INTEGER)");
       }},
      {"another program's file in WAL mode",
       [](const QString& path) {
         runSql(path, "PRAGMA journal_mode = WAL; CREATE TABLE Notes (text TEXT)");
       }},
      {"not a database",
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("my notes\n");
       }},
      {"an empty file",
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       }},
  };
  for (const Stranger& stranger : strangers) {
    SCOPED_TRACE(stranger.name);
    test::TempHome fresh;
    const QString documents = fresh.path() + QStringLiteral("/Documents");
    const QString support =
        fresh.dataHome() + QStringLiteral("/com.vessant.orrel/quillet_desk/Database");
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString path = documents + QStringLiteral("/default.sqlite");
    stranger.make(path);
    const QByteArray before = fileBytes(path);
    const QStringList filesBefore = QDir(documents).entryList(QDir::Files);

    EXPECT_EQ(waitFor(AppDatabase::windowsDatabaseDirectory()), support);
    EXPECT_EQ(fileBytes(path), before) << "the stranger's file was changed";
    EXPECT_EQ(QDir(documents).entryList(QDir::Files), filesBefore);
  }
}

TEST_F(AppDatabaseTest, MarksItsFilesAndTakesItsUnmarkedFilesOfEarlierBuilds) {
  const QString path = documents() + QStringLiteral("/default.sqlite");
  placeDatabase(documents(), QStringLiteral("kept"));
  EXPECT_EQ(applicationIdOf(path), appSchema().applicationId);
  EXPECT_NE(appSchema().applicationId, 0);

  // As an earlier build left it: our tables and version, no mark.
  runSql(path, "PRAGMA application_id = 0");
  ASSERT_EQ(applicationIdOf(path), 0);
  auto database = waitFor(AppDatabase::getDatabase());
  EXPECT_EQ(database->path(), path);
  EXPECT_TRUE(waitFor(ClipReop(database).getByContent(QStringLiteral("kept"))));
  EXPECT_EQ(applicationIdOf(path), appSchema().applicationId);
}

}  // namespace
}  // namespace quillet
