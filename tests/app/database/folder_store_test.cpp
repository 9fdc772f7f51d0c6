// The folder store: records keyed by the folder's id, and their live list.
#include <gtest/gtest.h>

#include "app/model/auto_key.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "core/wait.h"
#include "tests/app/database/store_fixture.h"
#include "tests/app/model/printers.h"

namespace quillet {
namespace {

using test::Recorder;
using test::RecordingSync;
using test::textClip;

// Each test gets a FolderRepo over the database that StoreTest::SetUp opens, so the store must be
// built after the base SetUp has run.
class FolderStoreTest : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store = std::make_unique<FolderRepo>(database);
  }

  // Blocks until the lookup resolves; an empty optional means no folder has that id.
  std::optional<Folder> byId(qint64 id) { return waitFor(store->getById(id)); }

  std::unique_ptr<FolderRepo> store;
};

TEST_F(FolderStoreTest, StoresAFolderUnderItsIdReplacingTheOneWithThatId) {
  RecordingSync sync(database);
  waitFor(store->insert(Folder(5, QStringLiteral("Work"), 2)));
  EXPECT_EQ(byId(5), Folder(5, QStringLiteral("Work"), 2));  // read back with its key as id
  waitFor(store->update(Folder(5, QStringLiteral("Job"), 3)));
  EXPECT_EQ(byId(5), Folder(5, QStringLiteral("Job"), 3));
  // Inserting with an id already present replaces that record instead of failing; an empty name
  // and order -1 are stored as given.
  waitFor(store->insert(Folder(5, QString(), -1)));
  EXPECT_EQ(byId(5), Folder(5, QString(), -1));
  EXPECT_EQ(byId(6), std::nullopt);
  // Folder writes never go to the cloud on their own.
  EXPECT_TRUE(sync.calls.empty());
}

TEST_F(FolderStoreTest, AFolderWithoutIdGetsTheNextFreeKey) {
  waitFor(store->insert(Folder(40, QStringLiteral("a"), 1)));
  // The marker asks for a generated key: one above the highest stored key, so 40 gives 41 for "b"
  // and then 42 for "c".
  waitFor(store->insert(Folder(kAutoKeyMarker, QStringLiteral("b"), 1)));
  waitFor(store->insert(Folder(kAutoKeyMarker, QStringLiteral("c"), 1)));
  EXPECT_EQ(byId(41), Folder(41, QStringLiteral("b"), 1));
  EXPECT_EQ(byId(42), Folder(42, QStringLiteral("c"), 1));
}

TEST_F(FolderStoreTest, DeletingAFolderLeavesItsClipsInIt) {
  ClipReop clips(database);
  waitFor(store->insert(Folder(5, QStringLiteral("Work"), 2)));
  waitFor(clips.insert(textClip(QStringLiteral("in work"), 1).copyWith({.folderId = 5})));
  waitFor(store->remove(5));
  EXPECT_EQ(byId(5), std::nullopt);
  // The clip still names folder 5, so removing a folder does not cascade to its clips.
  EXPECT_EQ(waitFor(clips.getByContent(QStringLiteral("in work")))->folderId(), 5);
  // No folder with that id: nothing happens, and no failure.
  EXPECT_NO_THROW(waitFor(store->remove(5)));
}

TEST_F(FolderStoreTest, ListsByOrderThenByIdAtOnceAndAfterEachCommit) {
  waitFor(store->insert(Folder(3, QStringLiteral("c"), 1)));
  waitFor(store->insert(Folder(1, QStringLiteral("a"), 2)));
  waitFor(store->insert(Folder(2, QStringLiteral("b"), 1)));
  // A negative id and a large order are stored like any other.
  waitFor(store->insert(Folder(-7, QStringLiteral("d"), 10000)));
  Recorder<QList<Folder>> list(store->foldersStream());
  // Ascending order, with ties broken by id: "b" (id 2) comes before "c" (id 3) at order 1, and -7
  // comes last at order 10000.
  EXPECT_EQ(list.waitForValues(1), (QList<Folder>{Folder(2, "b", 1), Folder(3, "c", 1),
                                                  Folder(1, "a", 2), Folder(-7, "d", 10000)}));
  // Each committed write makes the stream emit a new list, so this removal is the second emission.
  waitFor(store->remove(3));
  EXPECT_EQ(list.waitForValues(2),
            (QList<Folder>{Folder(2, "b", 1), Folder(1, "a", 2), Folder(-7, "d", 10000)}));
  // Lowering the order of folder -7 to 0 moves it from last to first.
  waitFor(store->update(Folder(-7, QStringLiteral("d"), 0)));
  EXPECT_EQ(list.waitForValues(3),
            (QList<Folder>{Folder(-7, "d", 0), Folder(2, "b", 1), Folder(1, "a", 2)}));
}

}  // namespace
}  // namespace quillet
