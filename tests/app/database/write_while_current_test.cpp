// Guarded writes: skipped when stale before the action, rolled back when
// stale after it.
#include <QThread>

#include <gtest/gtest.h>

#include "app/database/write_while_current.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/wait.h"
#include "tests/app/database/store_fixture.h"
#include "tests/app/model/printers.h"

namespace quillet {
namespace {

using test::Recorder;
using test::textClip;

// An isCurrent that answers from a script, one answer per call, and notes
// each call and the thread it came on.
struct ScriptedCurrent {
  std::vector<bool> answers;
  int calls = 0;
  bool allOnEventLoop = true;

  IsCurrent function() {
    return [this] {
      allOnEventLoop = allOnEventLoop && QThread::currentThread() == qApp->thread();
      return answers.at(std::size_t(calls++));
    };
  }
};

class WriteWhileCurrentTest : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    clips = std::make_unique<ClipReop>(database);
    waitFor(clips->insert(textClip(QStringLiteral("stored"), 1)));
  }

  // Inserts a note through a guarded write and notes that the action ran.
  Task<bool> guardedInsert(IsCurrent isCurrent, bool* actionRan) {
    return writeWhileCurrent(
        *database,
        [actionRan](WriteTransaction& transaction) -> Task<void> {
          *actionRan = true;
          co_await transaction.run([](SqlConnection& connection) {
            connection.prepare("INSERT INTO Folder (id, name, \"order\") VALUES (1, 'x', 1)").run();
          });
        },
        std::move(isCurrent));
  }

  bool folderStored() { return waitFor(FolderRepo(database).getById(1)).has_value(); }

  std::unique_ptr<ClipReop> clips;
};

TEST_F(WriteWhileCurrentTest, CommitsWhileCurrentAndSaysSo) {
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "isCurrent given" : "no isCurrent");
    waitFor(FolderRepo(database).remove(1));
    ScriptedCurrent current{{true, true}};
    bool ran = false;
    EXPECT_TRUE(waitFor(guardedInsert(given ? current.function() : IsCurrent(), &ran)));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(folderStored());
    EXPECT_EQ(current.calls, given ? 2 : 0);
    EXPECT_TRUE(current.allOnEventLoop);
  }
}

TEST_F(WriteWhileCurrentTest, AStaleWriteDoesNotRunItsAction) {
  ScriptedCurrent current{{false}};
  bool ran = false;
  EXPECT_FALSE(waitFor(guardedInsert(current.function(), &ran)));
  EXPECT_FALSE(ran);
  EXPECT_EQ(current.calls, 1);
  EXPECT_FALSE(folderStored());
}

TEST_F(WriteWhileCurrentTest, TurningStaleWhileTheActionRunsRollsEverythingBack) {
  Recorder<ClipList> list(clips->clipsStream());
  list.waitForValues(1);
  // A clip from the cloud that would replace the stored one, and a second
  // write in the same transaction, while the observer goes stale.
  bool stale = false;
  Completer<void> actionWaits;
  auto write = writeWhileCurrent(
      *database,
      [&](WriteTransaction& transaction) -> Task<void> {
        co_await transaction.run([](SqlConnection& connection) {
          connection.prepare("DELETE FROM Clip").run();
          connection.prepare("INSERT INTO Folder (id, name, \"order\") VALUES (1, 'x', 1)").run();
        });
        co_await actionWaits.task();
      },
      [&] { return !stale; });
  waitUntil([&] { return database->isWriting(); });
  stale = true;
  actionWaits.complete();
  EXPECT_FALSE(waitFor(std::move(write)));
  EXPECT_FALSE(database->isWriting());
  EXPECT_TRUE(waitFor(clips->getByContent(QStringLiteral("stored"))));
  EXPECT_FALSE(folderStored());

  // The same through the stores' own guarded writes.
  ScriptedCurrent current{{true, false, true, false, true, false}};
  waitFor(clips->insert(textClip(QStringLiteral("stored"), 99, 1),
                        {.insertFromRemote = true, .isCurrent = current.function()}));
  waitFor(clips->remove(textClip(QStringLiteral("stored"), 1),
                        {.deleteFromRemote = true, .isCurrent = current.function()}));
  waitFor(FolderRepo(database).insert(Folder(1, QStringLiteral("x"), 1), current.function()));
  EXPECT_EQ(current.calls, 6);
  EXPECT_EQ(waitFor(clips->getByContent(QStringLiteral("stored"))), textClip("stored", 1));
  EXPECT_FALSE(folderStored());
  // Nothing was committed, so the list never ran again.
  waitFor(clips->insert(textClip(QStringLiteral("later"), 2)));
  EXPECT_EQ(test::contents(list.waitForValues(2)), (QStringList{"later", "stored"}));
}

TEST_F(WriteWhileCurrentTest, OtherFailuresRollBackAndArePassedOn) {
  ScriptedCurrent current{{true, true}};
  auto failing = writeWhileCurrent(
      *database,
      [](WriteTransaction& transaction) -> Task<void> {
        co_await transaction.run([](SqlConnection& connection) {
          connection.prepare("INSERT INTO Folder (id, name, \"order\") VALUES (1, 'x', 1)").run();
        });
        throw FormatError(QStringLiteral("bad node"));
      },
      current.function());
  EXPECT_THROW(waitFor(std::move(failing)), FormatError);
  EXPECT_EQ(current.calls, 1);  // not asked after a failed action
  EXPECT_FALSE(folderStored());

  // The marker raised by the action itself is a rollback too, not a failure.
  auto cancelled = writeWhileCurrent(
      *database,
      [](WriteTransaction& transaction) -> Task<void> {
        co_await transaction.run([](SqlConnection& connection) {
          connection.prepare("INSERT INTO Folder (id, name, \"order\") VALUES (1, 'x', 1)").run();
        });
        throw CancelledRemoteWrite();
      },
      {});
  EXPECT_FALSE(waitFor(std::move(cancelled)));
  EXPECT_FALSE(folderStored());
}

}  // namespace
}  // namespace quillet
