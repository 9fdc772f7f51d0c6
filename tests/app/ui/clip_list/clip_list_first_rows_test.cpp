// The list's rows while only the top of a long history has been read: what
// the user does meanwhile (a search typed, a clip copied) shows at once and
// holds for the whole list when it comes.
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/database/app_schema.h"
#include "app/database/clip_list_editor.h"
#include "app/database/database.h"
#include "app/database/newest_first_clip_list.h"
#include "app/repository/clip_reop.h"
#include "app/startup/initialize_app.h"
#include "app/ui/clip_list/clip_list_area.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_list_view.h"
#include "core/wait.h"
#include "tests/app/ui/clip_list/clip_list_fixture.h"

namespace quillet {
namespace {

Clip text(const QString& content, qint64 timestamp) {
  return Clip(
      {.content = content, .favourite = false, .priority = 10, .state = 0, .timestamp = timestamp});
}

QStringList rows(const ClipListModel& model) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row) texts << *model.clipAt(row).content();
  return texts;
}

TEST(ClipListFirstRowsTest, SearchAndCopyBeforeTheWholeListHoldForIt) {
  QTemporaryDir folder;
  auto database = waitFor(Database::open(folder.path(), QStringLiteral("default"), appSchema()));
  ClipReop store(database);
  // "apple" every third clip, the newest at the top.
  for (int i = 0; i < 60; ++i)
    waitFor(store.insert(
        text(QStringLiteral("%1 %2").arg(i % 3 == 0 ? "apple" : "pear").arg(i), i + 1)));

  StreamController<ClipList> wholeList;
  ClipListModel model;
  const Subscription shown = newestFirstClipList(database, wholeList.stream(), [&] {
                               return store.clipDao().readNewestListed(10);
                             }).listen([&](const ClipList& list) { model.setClips(list); });
  ASSERT_TRUE(waitUntil([&] { return model.clipCount() == 10; }));
  EXPECT_EQ(rows(model).first(), QStringLiteral("pear 59"));

  // A search typed now filters the rows there are.
  model.setFilter(QStringLiteral("APPLE"), std::nullopt);
  EXPECT_EQ(rows(model), QStringList({"apple 57", "apple 54", "apple 51"}));

  // A clip copied now is listed at once, under the search.
  waitFor(store.insert(text(QStringLiteral("apple copied"), 100)));
  ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 4; }));
  EXPECT_EQ(rows(model).first(), QStringLiteral("apple copied"));

  // The whole list keeps both.
  wholeList.add(waitFor(store.clipDao().readListedClips()));
  ASSERT_TRUE(waitUntil([&] { return model.clipCount() == 61; }));
  const QStringList found = rows(model);
  ASSERT_EQ(found.size(), 21);
  EXPECT_EQ(found.first(), QStringLiteral("apple copied"));
  EXPECT_EQ(found.last(), QStringLiteral("apple 0"));
}

using ClipListFirstRowsScreenTest = test::ClipListTest;

// The selected folder's clips may all lie below the first rows: no row there
// is no reason to say that the list is empty, until the whole list says so.
TEST_F(ClipListFirstRowsScreenTest, NoRowAmongTheFirstRowsWaitsForTheWholeList) {
  QWidget page;
  ClipListPageState firstRowsOnly(services);  // not started: no whole list comes
  auto* waiting = static_cast<ClipListArea*>(firstRowsOnly.buildClipList(&page));
  StreamController<ClipList> firstRows;
  firstRowsOnly.liveClips.attach(firstRows.stream());
  firstRowsOnly.selectedFolderId = 7;
  firstRows.add(ClipListEditor::build({text(QStringLiteral("in no folder"), 1)}));
  Q_EMIT firstRowsOnly.changed();
  EXPECT_TRUE(firstRowsOnly.liveClips.hasValue());
  EXPECT_FALSE(waiting->illustration()->isVisibleTo(waiting));
  EXPECT_FALSE(waiting->view()->isVisibleTo(waiting));

  // The started screen's store is empty: once its whole list has come, the
  // list says so.
  auto* area = static_cast<ClipListArea*>(state->buildClipList(&page));
  ASSERT_TRUE(waitUntil([&] { return state->wholeListCame() && state->liveClips.hasValue(); }));
  EXPECT_TRUE(area->illustration()->isVisibleTo(area));
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page of the history damaged on disk is found when the list reads it: the
// screen says so instead of showing a list, the log tells it once, and the
// file is left as it was for a repair tool.
TEST_F(ClipListFirstRowsScreenTest, AListThatCannotBeReadShowsTheFailureAndWritesNothing) {
  QTemporaryDir folder;
  const QString path = Database::filePath(folder.path(), QStringLiteral("default"));
  {
    auto filled = waitFor(Database::open(folder.path(), QStringLiteral("default"), appSchema()));
    ClipReop store(filled);
    for (int i = 0; i < 200; ++i)
      waitFor(store.insert(text(QStringLiteral("clip %1 ").arg(i, 3, 10, QLatin1Char('0')) +
                                    QString(300, QChar(u'a' + i % 26)),
                                i + 1)));
  }
  // The page that holds an old clip's text, far below the first rows.
  QByteArray bytes = fileBytes(path);
  const qsizetype at = bytes.indexOf("clip 020 ");
  ASSERT_GT(at, 4096);
  bytes.replace(at / 4096 * 4096, 4096, QByteArray(4096, '\x5a'));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  auto damaged = waitFor(Database::open(folder.path(), QStringLiteral("default"), appSchema()));
  ClipListPageState screen(makeAppServices(nullptr, damaged, preferences));
  QWidget page;
  auto* area = static_cast<ClipListArea*>(screen.buildClipList(&page));
  screen.initState();
  ASSERT_TRUE(waitUntil([&] { return screen.liveClips.hasError(); }));
  EXPECT_TRUE(area->message()->isVisibleTo(area));
  EXPECT_TRUE(area->message()->text().startsWith(QStringLiteral("Error: ")))
      << area->message()->text().toStdString();
  EXPECT_TRUE(waitForLines(LogLevel::kError, QStringLiteral("Failed to read the clip list: ")));

  screen.dispose();
  damaged.reset();
  EXPECT_EQ(fileBytes(path), bytes) << "the file was changed";
}

}  // namespace
}  // namespace quillet
