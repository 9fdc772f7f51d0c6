// The live clip list kept up to date from the store's own writes: after any
// sequence of writes (from the screens and from the cloud, guarded ones that
// roll back, several at once, with readers running meanwhile) it equals what
// the full query reads, and each emission's steps turn the list before into
// it. Also the store's replace of an edited clip.
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/database/clip_list.h"
#include "app/database/clip_list_editor.h"
#include "app/database/database_error.h"
#include "app/repository/clip_reop.h"
#include "core/completer.h"
#include "core/wait.h"
#include "core/when_all.h"
#include "tests/app/database/store_fixture.h"
#include "tests/app/model/printers.h"

namespace quillet {
namespace {

using test::contents;
using test::Recorder;
using test::RecordingSync;
using test::textClip;

class LiveClipListTest : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store = std::make_unique<ClipReop>(database);
  }

  ClipList fullQuery() { return waitFor(store->clipDao().readListedClips()); }

  std::unique_ptr<ClipReop> store;
};

// The list before with `after`'s steps applied: removed rows go, inserted
// rows take the clips `after` has at the places they end up at.
QList<Clip> applySteps(const ClipList& before, const ClipList& after) {
  std::vector<std::optional<Clip>> rows;
  for (const Clip& clip : before) rows.emplace_back(clip);
  for (const ClipListChange& step : after.changes()) {
    const auto at = rows.begin() + step.index;
    if (step.kind == ClipListChange::Kind::kRemoved) {
      EXPECT_LE(step.index + step.count, qsizetype(rows.size()));
      rows.erase(at, at + step.count);
    } else {
      EXPECT_LE(step.index, qsizetype(rows.size()));
      rows.insert(at, std::size_t(step.count), std::nullopt);
    }
  }
  QList<Clip> result;
  for (std::size_t i = 0; i < rows.size(); ++i)
    result << (rows[i] ? *rows[i]
                       : (qsizetype(i) < after.size() ? after.at(qsizetype(i)) : Clip()));
  return result;
}

// The snapshot type on its own: chunks split, shared and read back.
TEST(ClipListTest, EditsMakeNewSnapshotsAndLeaveTheOldOnesAlone) {
  std::vector<Clip> clips;
  for (int i = 0; i < 2000; ++i) clips.push_back(textClip(QString::number(i), 5000 - i));
  const ClipList built = ClipListEditor::build(std::move(clips));
  ASSERT_EQ(built.size(), 2000);
  EXPECT_EQ(built.at(1234).content(), QStringLiteral("1234"));
  EXPECT_FALSE(built.isIncremental());

  ClipListEditor editor(built);
  // Many inserts in one place split its chunk again and again.
  for (int i = 0; i < 1500; ++i)
    editor.insert(textClip(QStringLiteral("n%1").arg(i, 4, 10, QChar('0')), 4000));
  const Clip top = textClip(QStringLiteral("0"), 5000);
  EXPECT_TRUE(editor.remove(ClipListKey::of(top)));
  EXPECT_FALSE(editor.remove(ClipListKey::of(top)));
  EXPECT_FALSE(editor.remove(ClipListKey::of(textClip(QStringLiteral("1"), 5000))));
  editor.insert(textClip(QStringLiteral("pinned"), 1, 1));
  const ClipList edited = editor.finish();

  EXPECT_EQ(built.size(), 2000);  // the old snapshot is unchanged
  EXPECT_EQ(built.at(0).content(), QStringLiteral("0"));
  ASSERT_EQ(edited.size(), 2000 + 1500 - 1 + 1);
  EXPECT_EQ(edited.at(0).content(), QStringLiteral("pinned"));
  EXPECT_EQ(edited.at(1).content(), QStringLiteral("1"));
  // Timestamp 4000 is clip 1000's too; contents of one timestamp go in
  // descending order.
  EXPECT_EQ(edited.at(1000).content(), QStringLiteral("n1499"));
  EXPECT_EQ(edited.at(2499).content(), QStringLiteral("n0000"));
  EXPECT_EQ(edited.at(2500).content(), QStringLiteral("1000"));
  EXPECT_EQ(edited.at(edited.size() - 1).content(), QStringLiteral("1999"));
  EXPECT_EQ(applySteps(built, edited), edited.toList());
  qsizetype walked = 0;
  for (const Clip& clip : edited) EXPECT_EQ(clip, edited.at(walked++));
  EXPECT_EQ(walked, edited.size());
}

// Random writes of every kind against the full query. The few contents, pins,
// states and timestamps (with ties, none and below 0) make writes meet the
// same records often. Twice the list starts anew while writes are committing.
TEST_F(LiveClipListTest, EqualsTheFullQueryAfterRandomWrites) {
  RecordingSync sync(database);
  ClipReop otherStore(database);
  std::mt19937 random(20261214);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  auto randomClip = [&] {
    const std::optional<qint64> priorities[] = {10, 10, 1, std::nullopt, 3};
    const std::optional<qint64> states[] = {0, 0, 0, 1, std::nullopt};
    const std::optional<qint64> timestamps[] = {pick(40), pick(40), -5, std::nullopt};
    return Clip({.content = QStringLiteral("text %1").arg(pick(30)),
                 .favourite = false,
                 .priority = priorities[pick(5)],
                 .state = states[pick(5)],
                 .timestamp = timestamps[pick(4)],
                 .title = pick(3) == 0 ? Clip::Text(QStringLiteral("t")) : Clip::Text()});
  };

  std::vector<std::vector<ClipList>> runs;  // the emissions of each listener
  auto list = std::make_unique<Recorder<ClipList>>(store->clipsStream());
  list->waitForValues(1);
  for (int round = 0; round < 300; ++round) {
    // One to four writes at once, queued behind one another, with a reader.
    std::vector<Task<void>> writes;
    const int count = 1 + pick(4);
    for (int w = 0; w < count; ++w) {
      const Clip clip = randomClip();
      const IsCurrent rollsBack = [calls = std::make_shared<int>(0)] { return ++*calls == 1; };
      const IsCurrent guard = pick(4) == 0 ? rollsBack : IsCurrent();
      switch (pick(13)) {
        case 0:
        case 1:
        case 2:
          writes.push_back(store->insert(clip));
          break;
        case 3:
          writes.push_back(store->insert(clip, {.insertFromRemote = true, .isCurrent = guard}));
          break;
        case 4:
          writes.push_back(store->update(clip));
          break;
        case 5:
          writes.push_back(store->update(clip, {.isCurrent = guard, .updateFromRemote = true}));
          break;
        case 6:
          writes.push_back(store->remove(clip));
          break;
        case 7:
          writes.push_back(store->remove(clip, {.deleteFromRemote = true, .isCurrent = guard}));
          break;
        case 8:
        case 9:
          writes.push_back(store->dropToRecycle(clip));
          break;
        case 10:
          writes.push_back(store->replace(randomClip(), clip));
          break;
        case 11:
          writes.push_back(otherStore.insert(clip));
          break;
        default:
          if (pick(8) == 0)
            writes.push_back(store->clear());
          else
            writes.push_back(store->insert(clip, {.isCurrent = rollsBack}));
      }
    }
    writes.push_back([](ClipReop& clips, QString content) -> Task<void> {
      co_await clips.getByContent(content);
    }(*store, QStringLiteral("text %1").arg(pick(30))));
    Completer<void> done;
    detach([](std::vector<Task<void>> all, Completer<void> done) -> Task<void> {
      co_await whenAll(std::move(all));
      done.complete();
    }(std::move(writes), done));
    if (round == 100 || round == 200) {
      runs.push_back(std::move(list->values));
      list.reset();  // the last listener: the live list ends
      list = std::make_unique<Recorder<ClipList>>(store->clipsStream());
    }
    waitFor(done.task());
    const ClipList expected = fullQuery();
    ASSERT_TRUE(waitUntil([&] { return !list->values.empty() && list->values.back() == expected; }))
        << "round " << round << "\nemitted: "
        << (list->values.empty() ? "" : contents(list->values.back()).join(' ').toStdString())
        << "\nexpected: " << contents(expected).join(' ').toStdString();
  }
  runs.push_back(std::move(list->values));
  // Every emission after a listener's first follows from the one before by
  // its steps.
  for (const auto& emissions : runs) {
    ASSERT_GT(emissions.size(), 50u);
    EXPECT_FALSE(emissions.front().isIncremental());
    for (std::size_t i = 1; i < emissions.size(); ++i) {
      if (!emissions[i].isIncremental()) continue;  // read whole while writes committed
      ASSERT_EQ(applySteps(emissions[i - 1], emissions[i]), emissions[i].toList())
          << "emission " << i;
    }
  }
}

// A write to the clips that did not go through the store: the list reads
// everything again.
TEST_F(LiveClipListTest, AWriteOutsideTheStoreMakesItReadTheWholeList) {
  waitFor(store->insert(textClip(QStringLiteral("a"), 1)));
  Recorder<ClipList> list(store->clipsStream());
  EXPECT_EQ(contents(list.waitForValues(1)), QStringList{"a"});
  waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection.prepare("UPDATE Clip SET priority = 1, title = 'x'").run();
    });
  }));
  const ClipList& reread = list.waitForValues(2);
  EXPECT_EQ(reread.at(0),
            textClip(QStringLiteral("a"), 1, 1).copyWith({.title = QStringLiteral("x")}));
  EXPECT_FALSE(reread.isIncremental());
  waitFor(store->insert(textClip(QStringLiteral("c"), 2)));
  EXPECT_EQ(contents(list.waitForValues(3)), (QStringList{"a", "c"}));
  EXPECT_TRUE(list.values.back().isIncremental());
}

TEST_F(LiveClipListTest, ReplacePutsTheNewClipInTheOldOnesPlace) {
  RecordingSync sync(database);
  waitFor(store->insert(textClip(QStringLiteral("old"), 1)));
  waitFor(store->insert(textClip(QStringLiteral("other"), 2)));
  sync.calls.clear();
  Recorder<ClipList> list(store->clipsStream());
  list.waitForValues(1);

  waitFor(store->replace(textClip(QStringLiteral("old"), 1), textClip(QStringLiteral("new"), 3)));
  EXPECT_FALSE(waitFor(store->getByContent(QStringLiteral("old"))));
  EXPECT_TRUE(waitFor(store->getByContent(QStringLiteral("new"))));
  // One commit, one emission; the cloud hears of both once it has committed.
  EXPECT_EQ(contents(list.waitForValues(2)), (QStringList{"new", "other"}));
  EXPECT_EQ(sync.kinds(), (QStringList{"delete", "insert"}));
  EXPECT_EQ(sync.calls[0].clip, textClip(QStringLiteral("old"), 1));
  EXPECT_EQ(sync.calls[1].clip, textClip(QStringLiteral("new"), 3));
  EXPECT_TRUE(sync.calls[0].afterCommit && sync.calls[1].afterCommit);

  // The same content: an insert, no delete.
  sync.calls.clear();
  waitFor(
      store->replace(textClip(QStringLiteral("new"), 3), textClip(QStringLiteral("new"), 4, 1)));
  EXPECT_EQ(sync.kinds(), QStringList{"insert"});
  EXPECT_EQ(waitFor(store->getByContent(QStringLiteral("new"))),
            textClip(QStringLiteral("new"), 4, 1));
}

TEST_F(LiveClipListTest, AReplaceWhoseInsertFailsKeepsTheOldClip) {
  RecordingSync sync(database);
  waitFor(store->insert(textClip(QStringLiteral("old"), 1)));
  sync.calls.clear();
  // The database refuses the new record, after the old one has been deleted
  // in the same transaction.
  waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection.exec(
          "CREATE TRIGGER refuse BEFORE INSERT ON Clip WHEN NEW.content = 'new' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
  }));
  Recorder<ClipList> list(store->clipsStream());
  list.waitForValues(1);

  EXPECT_THROW(waitFor(store->replace(textClip(QStringLiteral("old"), 1),
                                      textClip(QStringLiteral("new"), 2))),
               DatabaseError);
  EXPECT_EQ(waitFor(store->getByContent(QStringLiteral("old"))),
            textClip(QStringLiteral("old"), 1));
  EXPECT_FALSE(waitFor(store->getByContent(QStringLiteral("new"))));
  EXPECT_TRUE(sync.calls.empty());  // the cloud keeps the old clip too
  EXPECT_EQ(list.values.size(), 1u);
  EXPECT_EQ(contents(fullQuery()), QStringList{"old"});
  // The list goes on from the state before.
  waitFor(store->insert(textClip(QStringLiteral("later"), 3)));
  EXPECT_EQ(contents(list.waitForValues(2)), (QStringList{"later", "old"}));
}

}  // namespace
}  // namespace quillet
