// Where the app's database lives and how it is opened.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quillet
