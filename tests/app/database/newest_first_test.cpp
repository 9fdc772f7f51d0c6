// The top of the live list read apart: the same clips in the same order as
// the whole list's first rows, and a stream that shows them only until the
// whole list has come.
#include <gtest/gtest.h>

#include <random>

#include "app/database/newest_first_clip_list.h"
#include "app/repository/clip_reop.h"
#include "core/completer.h"
#include "core/wait.h"
#include "tests/app/database/store_fixture.h"

namespace quillet {
namespace {

using test::contents;
using test::Recorder;
using test::textClip;

class NewestFirstTest : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store = std::make_unique<ClipReop>(database);
  }

  ClipList whole() { return waitFor(store->clipDao().readListedClips()); }
  QStringList firstOfWhole(qsizetype count) { return contents(whole().toList().mid(0, count)); }

  std::unique_ptr<ClipReop> store;
};

// Pins, priorities that count as normal, the recycle bin, and few timestamps
// (ties at every cut, none and below 0, which the list places after 0).
TEST_F(NewestFirstTest, FirstRowsAreTheWholeListsFirstRows) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    waitFor(store->clear());
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::optional<qint64> priorities[] = {10, 10, 1, std::nullopt, 3};
    const std::optional<qint64> timestamps[] = {pick(6) + 1, pick(6) + 1, 0, -3, std::nullopt};
    for (int i = 0; i < 80; ++i)
      waitFor(store->insert(Clip({.content = QStringLiteral("text %1").arg(pick(60)),
                                  .favourite = false,
                                  .priority = priorities[pick(5)],
                                  .state = pick(8) == 0 ? 1 : 0,
                                  .timestamp = timestamps[pick(5)]})));
    for (const qsizetype count : {0, 1, 2, 5, 13, 40, 200}) {
      SCOPED_TRACE(count);
      const ClipList first = waitFor(store->clipDao().readNewestListed(count));
      EXPECT_FALSE(first.isIncremental());
      EXPECT_EQ(contents(first), firstOfWhole(count));
    }
  }
}

TEST_F(NewestFirstTest, ShowsTheFirstRowsUntilTheWholeListComes) {
  for (int i = 0; i < 30; ++i)
    waitFor(
        store->insert(textClip(QStringLiteral("clip %1").arg(i), 100 + i, i % 10 == 0 ? 1 : 10)));
  StreamController<ClipList> wholeList;
  int reads = 0;
  Recorder<ClipList> shown(newestFirstClipList(database, wholeList.stream(), [&] {
    ++reads;
    return store->clipDao().readNewestListed(5);
  }));
  EXPECT_EQ(contents(shown.waitForValues(1)), firstOfWhole(5));

  // A clip copied meanwhile shows at once.
  waitFor(store->insert(textClip(QStringLiteral("copied"), 500)));
  EXPECT_EQ(contents(shown.waitForValues(2)), firstOfWhole(5));
  EXPECT_TRUE(contents(shown.values.back()).contains(QStringLiteral("copied")));

  // Then the whole list, and only what it gives.
  wholeList.add(whole());
  EXPECT_EQ(contents(shown.waitForValues(3)), contents(whole()));
  const int readsBefore = reads;
  waitFor(store->insert(textClip(QStringLiteral("later"), 600)));
  EXPECT_EQ(reads, readsBefore);
  EXPECT_EQ(shown.values.size(), 3u);
  const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("read failed"));
  wholeList.addError(failure);
  ASSERT_EQ(shown.errors.size(), 1u);
}

TEST_F(NewestFirstTest, FirstRowsReadWhenTheWholeListHasComeAreDropped) {
  waitFor(store->insert(textClip(QStringLiteral("only"), 1)));
  StreamController<ClipList> wholeList;
  Completer<void> release;
  bool readEnded = false;
  Recorder<ClipList> shown(
      newestFirstClipList(database, wholeList.stream(), [&]() -> Task<ClipList> {
        co_await release.task();
        ClipList rows = co_await store->clipDao().readNewestListed(5);
        readEnded = true;
        co_return rows;
      }));
  wholeList.add(whole());
  shown.waitForValues(1);
  release.complete();
  // What the read gives goes on (or not) as soon as it ends.
  EXPECT_TRUE(waitUntil([&] { return readEnded; }));
  EXPECT_EQ(shown.values.size(), 1u);
}

}  // namespace
}  // namespace quillet
