// A process killed in the middle of a burst of inserts loses no committed
// clip, and the database opens cleanly afterwards.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/repository/clip_reop.h"
#include "core/wait.h"

namespace quillet {
namespace {

TEST(KillTest, CommittedClipsSurviveTheProcessBeingKilled) {
  QTemporaryDir folder;
  QProcess writer;
  writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  writer.start(QStringLiteral(QUILLET_KILL_HELPER), {folder.path()});
  ASSERT_TRUE(writer.waitForStarted());

  QByteArray output;
  while (output.count('\n') < 500) {
    ASSERT_EQ(writer.state(), QProcess::Running) << "the writer ended on its own";
    writer.waitForReadyRead(1000);
    output += writer.readAllStandardOutput();
  }
  writer.kill();  // SIGKILL: no chance to finish anything
  ASSERT_TRUE(writer.waitForFinished());
  EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
  output += writer.readAllStandardOutput();

  // Only whole lines were reported as committed.
  QList<QByteArray> reported = output.split('\n');
  reported.removeLast();
  ASSERT_GE(reported.size(), 500);

  auto database = waitFor(Database::open(folder.path(), QStringLiteral("default"), appSchema()));
  ClipReop clips(database);
  int missing = 0;
  for (const QByteArray& content : reported)
    if (!waitFor(clips.getByContent(QString::fromUtf8(content)))) ++missing;
  EXPECT_EQ(missing, 0) << "of " << reported.size() << " reported clips";
}

}  // namespace
}  // namespace quillet
