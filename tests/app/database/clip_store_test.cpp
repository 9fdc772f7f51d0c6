// The clip store: writes through the content index and plain writes, the
// hooks to the cloud sync, lookups and the live list.
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <vector>

#include "app/database/content_key.h"
#include "app/database/database_error.h"
#include "app/database/sql_connection.h"
#include "app/model/auto_key.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "app/util/logger.h"
#include "core/errors.h"
#include "core/wait.h"
#include "tests/app/database/store_fixture.h"
#include "tests/app/model/printers.h"

namespace quillet {
namespace {

using test::contents;
using test::Recorder;
using test::RecordingSync;
using test::textClip;

// Each test gets a fresh ClipReop over the fixture's database, made only after the base set-up has
// run so that the store is handed the database as StoreTest leaves it.
class ClipStoreTest : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store = std::make_unique<ClipReop>(database);
  }

  // Looks a clip up by its exact content and waits for the result; an empty optional means no
  // stored clip has that content.
  std::optional<Clip> stored(const QString& content) {
    return waitFor(store->getByContent(content));
  }

  // Record keys and contents of every stored clip, by key.
  std::vector<std::pair<qint64, QString>> records() {
    // Reads the raw rows past the store, because a Clip read back never carries its key; ordering
    // by id keeps the pairs stable between calls.
    return waitFor(database->read([](SqlConnection& connection) {
      std::vector<std::pair<qint64, QString>> rows;
      auto select = connection.prepare("SELECT id, content FROM Clip ORDER BY id");
      while (select.step()) rows.emplace_back(select.int64(0), select.text(1));
      return rows;
    }));
  }

  // Gives the key of the first row, in key order, whose content matches, or -1 when none does, so
  // a missing clip never compares equal to a real key.
  qint64 keyOf(const QString& content) {
    for (const auto& [key, text] : records())
      if (text == content) return key;
    return -1;
  }

  // Owned by the fixture so that every helper and test writes through the same store object.
  std::unique_ptr<ClipReop> store;
};

// Every field set, none at its default: the whole record goes in and out.
Clip imageClip() {
  // The hash, image id and content share one hex string, and the byte sizes include a value past
  // 32 bits and a zero, so a column that drops or narrows a value fails the equality below.
  return Clip({.content = QStringLiteral("image:0123456789abcdef0123456789abcdef"),
               .favourite = true,
               .priority = 1,
               .state = 0,
               .tags = QStringLiteral("a,b"),
               .timestamp = 1700000000123,
               .safeBox = true,
               .folderId = -42,
               .title = QStringLiteral("Screenshot"),
               .contentHash = QStringLiteral("0123456789abcdef0123456789abcdef"),
               .payloadType = Clip::kPayloadImage,
               .imageId = QStringLiteral("0123456789abcdef0123456789abcdef"),
               .imageStorageKey = QStringLiteral("users/u/images/x.webp"),
               .imageThumbnailStorageKey = QStringLiteral("users/u/images/x_thumb.webp"),
               .imageWidth = 4000,
               .imageHeight = 3000,
               .imageByteSize = 123456789012,
               .imageThumbnailByteSize = 0});
}

TEST_F(ClipStoreTest, StoresAndReadsBackEveryField) {
  const Clip image = imageClip();
  waitFor(store->insert(image));
  // The lookup goes by content, so the stored copy is found without knowing its key.
  const auto back = stored(*image.content());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, image);
  EXPECT_EQ(back->id(), kAutoKeyMarker);  // a clip never carries its key
  EXPECT_TRUE(back->isImage());

  // And the nulls of a bare clip stay null (but for the two that are never null).
  const Clip bare({.content = QStringLiteral("bare")});
  // A clip with only content set: the comparison shows that every unset field comes back unset
  // rather than as a default.
  waitFor(store->insert(bare));
  EXPECT_EQ(stored(QStringLiteral("bare")), bare);

  // Numbers beyond 32 bits and a hash that is not lower-case hex come back as they went in.
  const Clip wide({.content = QStringLiteral("wide"),
                   .priority = std::numeric_limits<qint64>::min(),
                   .state = qint64(1) << 40,
                   .contentHash = QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
                   .payloadType = 300});
  // Priority at the lowest 64-bit value, a state of 2^40 and a payload type past 255 each fail if
  // a column is stored narrower than 64 bits; the upper-case hash fails if the hash is normalised.
  waitFor(store->insert(wide));
  EXPECT_EQ(stored(QStringLiteral("wide")), wide);
}

TEST_F(ClipStoreTest, KeepsTextsExactly) {
  // 1,310,720 'x' characters repeated eight times gives 10,485,760 characters, ten megabytes in
  // UTF-8 as well, since every character is ASCII.
  const QString tenMegabytes = QString(10 * 1024 * 1024 / 8, QLatin1Char('x')).repeated(8);
  const std::vector<QString> texts = {
      QString::fromUtf16(u"a\0b\0", 4),                         // NUL characters, one at the end
      QStringLiteral("\U0001F600 \U0001F469\u200D\U0001F4BB"),  // emoji, a joined one too
      QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 abc"),  // RTL
      QString(),  // the empty text
      QStringLiteral("  spaces \t\r\n"),
      tenMegabytes,
  };
  // Timestamps 1 to 6 follow the list order, so the ten-megabyte text, last in the list, is the
  // newest, and the final check expects it at the head of the live list.
  int timestamp = 0;
  for (const QString& text : texts) {
    Clip clip = textClip(text, ++timestamp);
    // The title gets the same text so that a second text column is checked for exactness too.
    clip = clip.copyWith({.title = text});
    waitFor(store->insert(clip));
  }
  for (const QString& text : texts) {
    SCOPED_TRACE(text.left(20).toStdString());
    const auto back = stored(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->content(), text);
    EXPECT_EQ(back->title(), text);
  }
  // Texts that differ only after a NUL are different clips.
  EXPECT_FALSE(stored(QString::fromUtf16(u"a\0c\0", 4)));
  // "a" is what remains of "a\0b\0" if a lookup stopped at the first NUL; it must not match.
  EXPECT_FALSE(stored(QStringLiteral("a")));
  // All six texts appear in the first emitted list, the empty text among them.
  Recorder<ClipList> list(store->clipsStream());
  EXPECT_EQ(list.waitForValues(1).size(), qsizetype(texts.size()));
  EXPECT_EQ(list.values.back().at(0).content(), tenMegabytes);
}

TEST_F(ClipStoreTest, LooksUpByTheExactContent) {
  waitFor(store->insert(textClip(QStringLiteral("Hello"), 1)));
  EXPECT_TRUE(stored(QStringLiteral("Hello")));
  EXPECT_FALSE(stored(QStringLiteral("hello")));
  EXPECT_FALSE(stored(QStringLiteral("Hello ")));
  EXPECT_FALSE(stored(QStringLiteral("Hell")));
}

TEST_F(ClipStoreTest, InsertingAStoredContentReplacesItsValuesUnderItsKey) {
  // A pinned clip in the recycle bin, in a folder, with a title and tags...
  const Clip old = textClip(QStringLiteral("same"), 100, 1, 1)
                       .copyWith({.folderId = 7, .title = QStringLiteral("old title")});
  waitFor(store->insert(old));
  waitFor(store->insert(textClip(QStringLiteral("other"), 150)));
  // The key is taken before the second insert so that the check afterwards proves the row was
  // reused rather than added again.
  const qint64 key = keyOf(QStringLiteral("same"));

  // ...copied again: the new clip's values replace all of them.
  const Clip again = textClip(QStringLiteral("same"), 200);
  // Timestamp 200 is above the 150 of "other", and the new clip is neither pinned nor recycled, so
  // it is expected first in the list.
  waitFor(store->insert(again));
  EXPECT_EQ(stored(QStringLiteral("same")), again);
  EXPECT_EQ(records().size(), 2u);
  EXPECT_EQ(keyOf(QStringLiteral("same")), key);

  // It left the recycle bin and is at the top of the list.
  Recorder<ClipList> list(store->clipsStream());
  EXPECT_EQ(contents(list.waitForValues(1)), (QStringList{"same", "other"}));
}

TEST_F(ClipStoreTest, WritesFromTheCloudGoThroughTheContentIndex) {
  waitFor(store->insert(textClip(QStringLiteral("same"), 100)));
  const qint64 key = keyOf(QStringLiteral("same"));
  // Same content with timestamp 300 and priority 1; the key check afterwards shows that an update
  // from the cloud rewrites the existing row in place.
  const Clip changed = textClip(QStringLiteral("same"), 300, 1);
  waitFor(store->update(changed, {.updateFromRemote = true}));
  EXPECT_EQ(stored(QStringLiteral("same")), changed);
  EXPECT_EQ(keyOf(QStringLiteral("same")), key);

  // An update from the cloud of an unknown content stores it.
  waitFor(store->update(textClip(QStringLiteral("new"), 400), {.updateFromRemote = true}));
  EXPECT_TRUE(stored(QStringLiteral("new")));
  EXPECT_EQ(records().size(), 2u);
}

TEST_F(ClipStoreTest, ALocalUpdateStoresTheClipAnewUnderANewKey) {
  waitFor(store->insert(textClip(QStringLiteral("first"), 100)));
  waitFor(store->insert(textClip(QStringLiteral("second"), 200)));
  const qint64 key = keyOf(QStringLiteral("first"));

  // The clip read back has no key, so the update can only find its row by content.
  const Clip titled = stored(QStringLiteral("first"))->copyWith({.title = QStringLiteral("t")});
  waitFor(store->update(titled));
  EXPECT_EQ(stored(QStringLiteral("first")), titled);
  EXPECT_EQ(records().size(), 2u);
  // A larger key than before shows the old row was removed and a new one added, unlike the update
  // from the cloud above.
  EXPECT_GT(keyOf(QStringLiteral("first")), key);

  // An update of a content that is not stored adds a record, replacing nothing.
  waitFor(store->update(textClip(QStringLiteral("third"), 300)));
  EXPECT_EQ(records().size(), 3u);
  EXPECT_EQ(stored(QStringLiteral("first")), titled);
}

TEST_F(ClipStoreTest, TextsWhoseKeysCollideAreToldApart) {
  // The content index holds hashes; give a second text the key of the first,
  // as a collision would.
  waitFor(store->insert(textClip(QStringLiteral("first"), 1)));
  // Writes "twin" straight through SQL with the content key of "first", skipping the store, so
  // that two rows share one index key.
  waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection
          .prepare("INSERT INTO Clip (content, state, timestamp, contentKey) VALUES (?1, 0, 2, ?2)")
          .bindText(1, QByteArray("twin"))
          .bindInt(2, contentKey(QByteArrayView("first")))
          .run();
    });
  }));
  // Timestamp 1 belongs to "first" and 2 to "twin", so this tells which of the two rows the lookup
  // returned.
  EXPECT_EQ(stored(QStringLiteral("first"))->timestamp(), 1);
  // Each write path of "first" (insert from the cloud, local update, local delete) runs against
  // the shared key; the twin must come out of all three unchanged.
  waitFor(store->insert(textClip(QStringLiteral("first"), 3), {.insertFromRemote = true}));
  waitFor(store->update(textClip(QStringLiteral("first"), 4)));
  EXPECT_EQ(stored(QStringLiteral("first"))->timestamp(), 4);
  waitFor(store->remove(textClip(QStringLiteral("first"), 4)));
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records().front().second, QStringLiteral("twin"));
  // And none of the writes of "first" touched it.
  const qint64 twinTimestamp = waitFor(database->read([](SqlConnection& connection) {
    auto select = connection.prepare("SELECT timestamp FROM Clip WHERE content = 'twin'");
    return select.step() ? select.int64(0) : -1;
  }));
  EXPECT_EQ(twinTimestamp, 2);
}

// Neither clip has content, so they count as the same content: the second insert replaces the
// first and the update replaces it again, leaving one row each time.
TEST_F(ClipStoreTest, ClipsWithoutContentAreOneRecordToo) {
  const Clip a({.state = 0, .timestamp = 1});
  const Clip b({.state = 0, .timestamp = 2});
  waitFor(store->insert(a));
  waitFor(store->insert(b));
  ASSERT_EQ(records().size(), 1u);
  waitFor(store->update(a));
  ASSERT_EQ(records().size(), 1u);
  waitFor(store->remove(a));
  EXPECT_TRUE(records().empty());
}

TEST_F(ClipStoreTest, DeletesByContent) {
  waitFor(store->insert(textClip(QStringLiteral("keep"), 1)));
  waitFor(store->insert(textClip(QStringLiteral("go"), 2)));
  // Only the content counts, not the other values.
  waitFor(store->remove(textClip(QStringLiteral("go"), 99, 1)));
  EXPECT_FALSE(stored(QStringLiteral("go")));
  EXPECT_TRUE(stored(QStringLiteral("keep")));
  // Removing a content that is not stored is allowed and changes nothing, as the count after it
  // shows.
  EXPECT_NO_THROW(waitFor(store->remove(textClip(QStringLiteral("never stored"), 3))));
  EXPECT_EQ(records().size(), 1u);
}

TEST_F(ClipStoreTest, DropToRecycleKeepsTheClipOutOfTheList) {
  // The recording sync is set up before the two inserts, so its calls begin with them and the
  // recycle shows up as the third.
  RecordingSync sync(database);
  waitFor(store->insert(textClip(QStringLiteral("a"), 1)));
  waitFor(store->insert(textClip(QStringLiteral("b"), 2)));
  Recorder<ClipList> list(store->clipsStream());
  list.waitForValues(1);

  waitFor(store->dropToRecycle(*stored(QStringLiteral("b"))));
  // The second list value is the one emitted after the recycle commits; "b" is gone from it while
  // the record stays with state 1.
  EXPECT_EQ(contents(list.waitForValues(2)), QStringList{"a"});
  EXPECT_EQ(stored(QStringLiteral("b"))->state(), 1);
  // It is a local update: the cloud gets the clip with state 1.
  ASSERT_EQ(sync.kinds(), (QStringList{"insert", "insert", "update"}));
  EXPECT_EQ(sync.calls.back().clip.state(), 1);
}

TEST_F(ClipStoreTest, ClearEmptiesTheClipsOnlyAndTellsTheCloudNothing) {
  waitFor(store->insert(textClip(QStringLiteral("listed"), 1)));
  waitFor(store->insert(textClip(QStringLiteral("recycled"), 2, 10, 1)));
  FolderRepo folders(database);
  waitFor(folders.insert(Folder(3, QStringLiteral("Work"), 1)));
  Recorder<ClipList> list(store->clipsStream());
  list.waitForValues(1);

  // Set up only after the inserts, so an empty call list means the clear itself handed nothing to
  // the cloud.
  RecordingSync sync(database);
  waitFor(store->clear());
  EXPECT_TRUE(list.waitForValues(2).isEmpty());
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(sync.calls.empty());
  // The folder inserted before the clear is still found, so only the clip rows were emptied.
  EXPECT_TRUE(waitFor(folders.getById(3)));
}

TEST_F(ClipStoreTest, ListsOnlyStateZeroPinnedFirstThenNewestFirst) {
  // Third argument is priority, fourth state; priority 1 counts as pinned, any other or missing
  // priority sorts with the unpinned clips by timestamp.
  const std::vector<Clip> clips = {
      textClip(QStringLiteral("old pinned"), 100, 1),
      textClip(QStringLiteral("new"), 500),
      textClip(QStringLiteral("older"), 300),
      textClip(QStringLiteral("odd priority"), 400, 5),
      textClip(QStringLiteral("no priority"), 200, std::nullopt),
      textClip(QStringLiteral("before 1970"), -5),  // after a missing timestamp, which counts as 0
      textClip(QStringLiteral("newer pinned"), 150, 1),
      textClip(QStringLiteral("recycled"), 600, 10, 1),
      textClip(QStringLiteral("unknown state"), 700, 10, 2),
      textClip(QStringLiteral("no state"), 800, 10, std::nullopt),
  };
  for (const Clip& clip : clips) waitFor(store->insert(clip));
  waitFor(
      store->insert(Clip({.content = QStringLiteral("no timestamp"), .priority = 10, .state = 0})));

  Recorder<ClipList> list(store->clipsStream());
  // Pinned clips by newest first (150, 100), then the rest by timestamp (500, 400, 300, 200,
  // missing as 0, -5); states 1, 2 and a missing state are left out.
  EXPECT_EQ(contents(list.waitForValues(1)),
            (QStringList{"newer pinned", "old pinned", "new", "odd priority", "older",
                         "no priority", "no timestamp", "before 1970"}));
  // The clips that are not listed are still stored.
  EXPECT_TRUE(stored(QStringLiteral("no state")));
  EXPECT_TRUE(stored(QStringLiteral("unknown state")));
}

TEST_F(ClipStoreTest, TheListEmitsAtOnceAndAfterEachCommit) {
  Recorder<ClipList> list(store->clipsStream());
  // The first value comes before any write, so a new watch emits the current list, here empty, at
  // once.
  EXPECT_TRUE(list.waitForValues(1).isEmpty());
  waitFor(store->insert(textClip(QStringLiteral("a"), 1)));
  EXPECT_EQ(contents(list.waitForValues(2)), QStringList{"a"});
  waitFor(store->insert(textClip(QStringLiteral("b"), 2)));
  EXPECT_EQ(contents(list.waitForValues(3)), (QStringList{"b", "a"}));
  // Priority 1 pins "a", which moves it ahead of the newer "b".
  waitFor(store->update(stored(QStringLiteral("a"))->copyWith({.priority = 1})));
  EXPECT_EQ(contents(list.waitForValues(4)), (QStringList{"a", "b"}));

  // Each call starts a watch of its own.
  Recorder<ClipList> second(store->clipsStream());
  EXPECT_EQ(contents(second.waitForValues(1)), (QStringList{"a", "b"}));
}

TEST_F(ClipStoreTest, ClipsOfOneFolderAreAllStored) {
  // Two clips in the same folder are two records; a shared folder id does not make one replace the
  // other.
  waitFor(store->insert(textClip(QStringLiteral("a"), 1).copyWith({.folderId = 9})));
  waitFor(store->insert(textClip(QStringLiteral("b"), 2).copyWith({.folderId = 9})));
  EXPECT_EQ(stored(QStringLiteral("a"))->folderId(), 9);
  EXPECT_EQ(stored(QStringLiteral("b"))->folderId(), 9);
}

// Which writes reach the cloud sync, and when.
struct SyncCase {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* name;
  // The write under test, run against the store with the clip of the case.
  std::function<Task<void>(ClipReop&, const Clip&)> write;
  // The kinds of sync call expected, in order; empty when the write must hand nothing to the
  // cloud.
  QStringList calls;
};

TEST_F(ClipStoreTest, OnlyLocalWritesAreHandedToTheCloudOnceCommitted) {
  const std::vector<SyncCase> cases = {
      {"local insert", [](ClipReop& r, const Clip& c) { return r.insert(c); }, {"insert"}},
      {"insert from the cloud",
       [](ClipReop& r, const Clip& c) { return r.insert(c, {.insertFromRemote = true}); },
       {}},
      {"local update", [](ClipReop& r, const Clip& c) { return r.update(c); }, {"update"}},
      {"update from the cloud",
       [](ClipReop& r, const Clip& c) { return r.update(c, {.updateFromRemote = true}); },
       {}},
      {"local delete", [](ClipReop& r, const Clip& c) { return r.remove(c); }, {"delete"}},
      {"delete from the cloud",
       [](ClipReop& r, const Clip& c) { return r.remove(c, {.deleteFromRemote = true}); },
       {}},
      {"clear", [](ClipReop& r, const Clip&) { return r.clear(); }, {}},
  };
  // Timestamp 5 differs from the 1 of the clip stored before each case, so a matching call clip
  // shows that the sync received the clip that was written.
  const Clip clip = textClip(QStringLiteral("synced?"), 5);
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from one stored "synced?", put there from the cloud so that it makes no
    // sync call, and a fresh recorder then sees only the case's own write.
    waitFor(store->insert(textClip(QStringLiteral("synced?"), 1), {.insertFromRemote = true}));
    RecordingSync sync(database);
    // The sync's own work never ends here; the write must not wait for it.
    waitFor(c.write(*store, clip));
    EXPECT_EQ(sync.kinds(), c.calls);
    for (const auto& call : sync.calls) {
      EXPECT_EQ(call.clip, clip);
      EXPECT_TRUE(call.afterCommit);
    }
  }
}

TEST_F(ClipStoreTest, AWriteThatFailsHandsNothingToTheCloud) {
  // Texts longer than 100 bytes are too big for the writer from here on.
  auto limitTexts = [this](int bytes) {
    waitFor(database->writeTxn([bytes](WriteTransaction& transaction) -> Task<void> {
      co_await transaction.run([bytes](SqlConnection& connection) {
        sqlite3_limit(connection.handle(), SQLITE_LIMIT_LENGTH, bytes);
      });
    }));
  };
  limitTexts(100);
  RecordingSync sync(database);
  // 200 'x' characters are 200 bytes, over the limit of 100, so both the insert and the update
  // fail in SQLite and raise DatabaseError.
  const Clip tooBig = textClip(QString(200, QLatin1Char('x')), 1);
  EXPECT_THROW(waitFor(store->insert(tooBig)), DatabaseError);
  EXPECT_THROW(waitFor(store->update(tooBig)), DatabaseError);
  // The hooks come after the record is written: a write that failed called none.
  EXPECT_TRUE(sync.calls.empty());
  // The limit is raised again before the final read.
  limitTexts(1000000000);
  EXPECT_TRUE(records().empty());
}

TEST_F(ClipStoreTest, AFailureOfTheCloudWorkDoesNotReachTheStore) {
  std::vector<QString> unhandled;
  setUnhandledErrorHandler([&](std::exception_ptr e) { unhandled.push_back(describeError(e)); });
  // The installed insert hook throws only after a zero delay, so its failure arrives after the
  // store's insert has returned; the earlier entry is kept to be put back.
  const SyncEntry previous = installSyncEntry({.insert = [](Clip) -> Task<void> {
    co_await delay(std::chrono::milliseconds(0));
    throw StateError(QStringLiteral("cloud down"));
  }});
  EXPECT_NO_THROW(waitFor(store->insert(textClip(QStringLiteral("local"), 1))));
  EXPECT_TRUE(stored(QStringLiteral("local")));
  // The failure goes to the unhandled-error handler instead of the insert's result; the test waits
  // for it to arrive before restoring the hook and the handler.
  EXPECT_TRUE(waitUntil([&] { return !unhandled.empty(); }));
  installSyncEntry(previous);
  setUnhandledErrorHandler({});
  // describeError renders a StateError as "Bad state: " followed by its message.
  EXPECT_EQ(unhandled, std::vector<QString>{"Bad state: cloud down"});
}

TEST_F(ClipStoreTest, WritesTheInsertAndUpdateDiagnostics) {
  LogCapture log;
  const Clip clip = textClip(QStringLiteral("logged"), 1);
  waitFor(store->insert(clip));
  waitFor(store->update(clip, {.updateFromRemote = true}));
  waitFor(store->remove(clip));
  // Developer lines come from the insert and from the update, the cloud update included; the
  // remove adds none.
  EXPECT_EQ(log.developerLines(), (QStringList{"dao insert clip: " + clip.toString(),
                                               "dao update clip: " + clip.toString()}));
}

}  // namespace
}  // namespace quillet
