#include "app/util/preferences.h"
#include "app/util/app_paths.h"
#include "core/errors.h"
#include "tests/app/model/printers.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class PreferencesTest : public testing::Test {
 protected:
  // What another process finds in the file.
  static QString storedText(const char* key, const QString& path = Preferences::defaultFilePath()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& line : file.readAll().split('\n'))
      if (line.startsWith(QByteArray(QByteArray(key) + '=')))
        return QString::fromUtf8(line.mid(qstrlen(key) + 1));
    return QString();
  }
  static void writeFile(const QByteArray& content) {
    QDir().mkpath(applicationSupportDirectory());
    QFile file(Preferences::defaultFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
  }

  test::TempHome home_;
  Preferences& prefs_ = Preferences::instance();
};

TEST_F(PreferencesTest, KeysAndTheirValuesWhenMissing) {
  EXPECT_STREQ(prefkeySyncWithCloud, "prefkeySyncWithCloud");
  EXPECT_STREQ(prefkeySoundEffects, "prefkeySoundEffects");
  EXPECT_STREQ(prefkeyAnimationEffects, "prefkeyAnimationEffects");
  EXPECT_STREQ(prefkeyOpenDetailOnItemTap, "prefkeyOpenDetailOnItemTap");
  prefs_.reload();
  EXPECT_EQ(prefs_.getBool(prefkeySoundEffects), std::nullopt);
  EXPECT_FALSE(prefs_.getBool(prefkeySyncWithCloud, prefkeySyncWithCloudWhenMissing));
  EXPECT_TRUE(prefs_.getBool(prefkeySoundEffects, prefkeySoundEffectsWhenMissing));
  EXPECT_TRUE(prefs_.getBool(prefkeyAnimationEffects, prefkeyAnimationEffectsWhenMissing));
  EXPECT_FALSE(prefs_.getBool(prefkeyOpenDetailOnItemTap, prefkeyOpenDetailOnItemTapWhenMissing));
  // Asking makes no file.
  EXPECT_FALSE(QFile::exists(prefs_.filePath()));
}

TEST_F(PreferencesTest, WritesGoToTheFileInTheApplicationSupportFolderAtOnce) {
  EXPECT_EQ(prefs_.filePath(),
            home_.dataHome() + "/com.vessant.orrel/quillet_desk/preferences.ini");
  EXPECT_TRUE(prefs_.setBool(prefkeySoundEffects, false));
  EXPECT_TRUE(prefs_.setBool(prefkeyOpenDetailOnItemTap, true));
  EXPECT_EQ(storedText(prefkeySoundEffects), "false");
  EXPECT_EQ(storedText(prefkeyOpenDetailOnItemTap), "true");
  EXPECT_EQ(prefs_.getBool(prefkeySoundEffects), false);
  prefs_.reload();
  EXPECT_EQ(prefs_.getBool(prefkeySoundEffects), false);
  EXPECT_EQ(prefs_.getBool(prefkeyOpenDetailOnItemTap), true);
}

TEST_F(PreferencesTest, ReloadPicksUpWhatWasWrittenElsewhere) {
  EXPECT_TRUE(prefs_.setBool(prefkeySyncWithCloud, false));
  writeFile(
      "[General]\nprefkeySyncWithCloud=true\nprefkeySoundEffects=false\n"
      "prefkeyAnimationEffects=1\nprefkeyOpenDetailOnItemTap=yes\n");
  prefs_.reload();
  EXPECT_EQ(prefs_.getBool(prefkeySyncWithCloud), true);
  EXPECT_EQ(prefs_.getBool(prefkeySoundEffects), false);
  // Values that are not booleans read as missing.
  EXPECT_EQ(prefs_.getBool(prefkeyAnimationEffects), std::nullopt);
  EXPECT_EQ(prefs_.getBool(prefkeyOpenDetailOnItemTap), std::nullopt);
}

TEST_F(PreferencesTest, AMalformedFileKeepsItsGoodLinesAndCanBeWritten) {
  writeFile("[General\nprefkeySoundEffects=false\n\x01\x02=\xff\n");
  prefs_.reload();
  EXPECT_EQ(prefs_.getBool(prefkeySoundEffects), false);
  EXPECT_TRUE(prefs_.setBool(prefkeySyncWithCloud, true));
  prefs_.reload();
  EXPECT_EQ(prefs_.getBool(prefkeySyncWithCloud), true);
  EXPECT_EQ(prefs_.getBool(prefkeySoundEffects), false);
}

TEST_F(PreferencesTest, AWriteThatCannotBeSavedReportsFalseAndKeepsNothing) {
  // A file where the folder has to be: no one, root included, can make it.
  const QString parent = home_.dataHome() + "/com.vessant.orrel";
  QDir().mkpath(home_.dataHome());
  QFile blocker(parent);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  EXPECT_FALSE(prefs_.setBool(prefkeySoundEffects, false));
  EXPECT_EQ(prefs_.getBool(prefkeySoundEffects), std::nullopt);

  // Once the folder can be made, writing works again.
  ASSERT_TRUE(QFile::remove(parent));
  EXPECT_TRUE(prefs_.setBool(prefkeySoundEffects, false));
  EXPECT_EQ(storedText(prefkeySoundEffects), "false");
}

TEST_F(PreferencesTest, AFileThatCannotBeReadFailsTheReload) {
  QDir().mkpath(prefs_.filePath());  // a folder in place of the file
  EXPECT_THROW(prefs_.reload(), StateError);
  EXPECT_FALSE(prefs_.setBool(prefkeySoundEffects, true));
  ASSERT_TRUE(QDir(prefs_.filePath()).removeRecursively());
  EXPECT_NO_THROW(prefs_.reload());
  EXPECT_TRUE(prefs_.setBool(prefkeySoundEffects, true));
}

TEST_F(PreferencesTest, TheFileFollowsTheEnvironment) {
  EXPECT_TRUE(prefs_.setBool(prefkeySoundEffects, false));
  test::TempHome other;
  prefs_.reload();
  EXPECT_EQ(prefs_.getBool(prefkeySoundEffects), std::nullopt);
  EXPECT_TRUE(prefs_.setBool(prefkeySoundEffects, true));
  EXPECT_EQ(storedText(prefkeySoundEffects), "true");
}

TEST_F(PreferencesTest, AStoreOverItsOwnFileSharesNothingWithTheAppsStore) {
  const QString ownPath = home_.path() + "/own/preferences.ini";
  Preferences own(ownPath);
  EXPECT_EQ(own.filePath(), ownPath);
  EXPECT_TRUE(prefs_.setBool(prefkeySoundEffects, true));
  own.reload();
  EXPECT_EQ(own.getBool(prefkeySoundEffects), std::nullopt);

  EXPECT_TRUE(own.setBool(prefkeySoundEffects, false));
  EXPECT_EQ(storedText(prefkeySoundEffects, ownPath), "false");
  EXPECT_EQ(storedText(prefkeySoundEffects), "true");
  // A new environment moves the app's store, not this one.
  test::TempHome other;
  own.reload();
  EXPECT_EQ(own.filePath(), ownPath);
  EXPECT_EQ(own.getBool(prefkeySoundEffects), false);
}

// A store tells its listeners of a changed value, whoever changed it: itself,
// or another store over the same file (another window of the app, another
// process), also when neither the file nor its folder existed yet.
TEST_F(PreferencesTest, ListenersHearOfChangedValuesWhoeverWritesThem) {
  const QString path = home_.path() + "/not/yet/preferences.ini";
  Preferences listened(path);
  QSignalSpy changes(&listened, &Preferences::changed);
  listened.watchFile();
  Preferences elsewhere(path);

  ASSERT_TRUE(elsewhere.setBool(prefkeyOpenDetailOnItemTap, true));
  ASSERT_TRUE(changes.wait());
  EXPECT_EQ(listened.getBool(prefkeyOpenDetailOnItemTap), true);
  // What another process writes: a new file in the old one's place.
  QSaveFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[General]\nprefkeyOpenDetailOnItemTap=false\n");
  ASSERT_TRUE(file.commit());
  ASSERT_TRUE(changes.wait());
  listened.reload();
  EXPECT_EQ(listened.getBool(prefkeyOpenDetailOnItemTap), false);

  // Its own writes are told at once, and only when the value is another.
  changes.clear();
  ASSERT_TRUE(listened.setBool(prefkeySoundEffects, false));
  EXPECT_EQ(changes.count(), 1);
  ASSERT_TRUE(listened.setBool(prefkeySoundEffects, false));
  listened.reload();
  QTest::qWait(100);  // the file's own events, which change nothing
  EXPECT_EQ(changes.count(), 1);
}

}  // namespace
}  // namespace quillet
