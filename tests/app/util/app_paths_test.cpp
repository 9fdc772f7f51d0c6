/*
 * Checks where the application-support and documents folders resolve under a temporary home made
 * by TempHome. ScopedEnv overrides one environment variable for a block, so these tests show that
 * each lookup reads the environment at the moment of the call.
 */
#include "app/util/app_paths.h"
#include "tests/app/model/printers.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::ScopedEnv;
using test::TempHome;

TEST(AppPathsTest, ApplicationSupportFollowsXdgDataHomeAtEveryCall) {
  TempHome home;
  EXPECT_EQ(applicationSupportDirectory(), home.dataHome() + "/com.vessant.orrel/quillet_desk");
  {
    ScopedEnv other("XDG_DATA_HOME", (home.path() + "/other").toUtf8());
    EXPECT_EQ(applicationSupportDirectory(), home.path() + "/other/com.vessant.orrel/quillet_desk");
  }
  // Unset, empty or relative: the default under the home folder.
  for (const std::optional<QByteArray>& value :
       {std::optional<QByteArray>(), std::optional<QByteArray>(""),
        std::optional<QByteArray>("relative/dir")}) {
    // None of these three values is accepted as a data home, so each one falls back to
    // .local/share under the home folder.
    ScopedEnv dataHome("XDG_DATA_HOME", value);
    EXPECT_EQ(applicationSupportDirectory(),
              home.path() + "/.local/share/com.vessant.orrel/quillet_desk");
  }
  // Asking does not make the folder.
  EXPECT_FALSE(QDir(applicationSupportDirectory()).exists());
}

TEST(AppPathsTest, DocumentsFolderComesFromTheUserDirectories) {
  TempHome home;
  // With no user-dirs.dirs file, the documents folder defaults to Documents under home.
  EXPECT_EQ(documentsDirectory(), home.path() + "/Documents");

  QDir().mkpath(home.path() + "/config");
  QFile dirs(home.path() + "/config/user-dirs.dirs");
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  // The XDG_DOCUMENTS_DIR entry wins once the file exists, with $HOME expanded to the temporary
  // home.
  dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  dirs.close();
  EXPECT_EQ(documentsDirectory(), home.path() + "/Papers");
}

}  // namespace
}  // namespace quillet
