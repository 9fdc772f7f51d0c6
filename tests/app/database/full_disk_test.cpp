// The stores on a full disk: a write that cannot be stored fails, leaves the
// database as it was and tells nobody that it was stored.
#include <QString>

#include <gtest/gtest.h>

#include "app/database/database_error.h"
#include "app/repository/clip_reop.h"
#include "core/wait.h"
#include "tests/app/database/store_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/small_disk.h"

namespace quillet {
namespace {

using test::contents;
using test::Recorder;
using test::RecordingSync;
using test::textClip;

QString integrity(Database& database) {
  return waitFor(database.read(
      [](SqlConnection& connection) { return connection.queryValue("PRAGMA integrity_check"); }));
}

TEST(FullDiskTest, AWriteThatDoesNotFitFailsAndLeavesTheStoreAsItWas) {
  test::SmallDisk disk(1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.refusal().toStdString();
  auto database = waitFor(Database::open(disk.path(), QStringLiteral("default"), appSchema()));
  ClipReop store(database);
  waitFor(store.insert(textClip(QStringLiteral("before"), 1)));
  Recorder<ClipList> list(store.clipsStream());
  list.waitForValues(1);
  disk.fill();

  RecordingSync sync(database);
  // A small clip fits the page cache and fails only when its commit is
  // written; a larger one may fail while its statement runs.
  for (const qsizetype size : {qsizetype(10), qsizetype(100 * 1024), qsizetype(2 * 1024 * 1024)}) {
    SCOPED_TRACE(size);
    const Clip clip = textClip(QString(size, QLatin1Char('n')), 2);
    EXPECT_THROW(waitFor(store.insert(clip)), DatabaseError);
    EXPECT_THROW(waitFor(store.update(clip)), DatabaseError);
    EXPECT_THROW(waitFor(store.replace(textClip(QStringLiteral("before"), 1), clip)),
                 DatabaseError);
    EXPECT_EQ(waitFor(store.getByContent(clip.content().value())), std::nullopt);
  }
  EXPECT_EQ(sync.kinds(), QStringList());
  EXPECT_EQ(contents(waitFor(ClipDao(database).readListedClips())), QStringList{"before"});
  EXPECT_EQ(contents(list.values.back()), QStringList{"before"});

  disk.empty();
  waitFor(store.insert(textClip(QStringLiteral("after"), 3)));
  EXPECT_EQ(contents(waitFor(ClipDao(database).readListedClips())),
            (QStringList{"after", "before"}));
  EXPECT_EQ(integrity(*database), QStringLiteral("ok"));
}

}  // namespace
}  // namespace quillet
