// The list area driven through its widgets: its states, hover at positions,
// the gestures of a row and the done mark.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "app/ui/clip_list/clip_filter.h"
#include "app/ui/clip_list/clip_links.h"
#include "app/ui/clip_list/clip_list_area.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_list_view.h"
#include "app/ui/clip_list/clip_row_heights.h"
#include "app/ui/clip_list/clip_row_layout.h"
#include "app/ui/clip_list/clip_thumbnails.h"
#include "core/wait.h"

namespace quillet {
namespace {

Clip text(const QString& content, Clip::Fields fields = {}) {
  fields.content = content;
  return Clip(fields);
}

// A live list value that says how it came from the one before, as the
// store's snapshots do.
struct SteppedList {
  struct Change {
    enum class Kind { kRemoved, kInserted };
    Kind kind;
    qsizetype index;
    qsizetype count;
  };
  QList<Clip> clips;
  std::vector<Change> steps;
  bool incremental = true;

  qsizetype size() const { return clips.size(); }
  const Clip& at(qsizetype index) const { return clips.at(index); }
  bool isIncremental() const { return incremental; }
  const std::vector<Change>& changes() const { return steps; }
};

QStringList rows(const ClipListModel& model) {
  QStringList contents;
  for (int row = 0; row < model.rowCount(); ++row) contents.append(*model.clipAt(row).content());
  return contents;
}

TEST(ClipListModel, FollowsTheStepsOfEachValueWithRowInsertsAndRemoves) {
  using Kind = SteppedList::Change::Kind;
  const Clip a = text("a", {.folderId = 1}), b = text("b", {.folderId = 2}),
             c = text("c", {.folderId = 1}), n = text("n", {.folderId = 1}),
             other = text("o", {.folderId = 2});
  ClipListModel model;
  model.setFilter("", 1);
  model.setClips(SteppedList{{a, b, c}, {}, false});
  EXPECT_EQ(rows(model), (QStringList{"a", "c"}));
  ClipRowHeights heights;
  heights.follow(&model);
  heights.set(0, 400, 77);  // a's row

  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
  model.setClips(SteppedList{{n, a, b, c}, {{Kind::kInserted, 0, 1}}});
  EXPECT_EQ(rows(model), (QStringList{"n", "a", "c"}));
  ASSERT_EQ(inserts.count(), 1);
  EXPECT_EQ(inserts.at(0).at(1).toInt(), 0);
  EXPECT_EQ(heights.at(1, 400), 77);  // a moved down, still measured

  // c moves to the top: a removal and an insertion.
  model.setClips(SteppedList{{c, n, a, b}, {{Kind::kRemoved, 3, 1}, {Kind::kInserted, 0, 1}}});
  EXPECT_EQ(rows(model), (QStringList{"c", "n", "a"}));
  ASSERT_EQ(removes.count(), 1);
  EXPECT_EQ(removes.at(0).at(1).toInt(), 2);
  EXPECT_EQ(inserts.count(), 2);

  // A clip of another folder: no row.
  model.setClips(SteppedList{{other, c, n, a, b}, {{Kind::kInserted, 0, 1}}});
  EXPECT_EQ(rows(model), (QStringList{"c", "n", "a"}));
  EXPECT_EQ(inserts.count(), 2);
  EXPECT_EQ(resets.count(), 0);

  // Steps that do not fit what is shown: the whole list is taken.
  model.setClips(SteppedList{{a, b}, {{Kind::kRemoved, 7, 1}}});
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(rows(model), (QStringList{"a"}));
}

// A long history is searched in slices on several threads, and a growing
// search only searches what it showed; both give what one pass over every
// clip gives, in list order.
TEST(ClipListModel, SearchesOfALongHistoryGiveTheSameRowsAsOnePass) {
  QList<Clip> clips;
  for (int i = 0; i < 50'000; ++i)
    clips.append(text(QStringLiteral("Note %1 of %2").arg(i).arg(i % 7 ? "work" : "HOME")));
  ClipListModel model;
  model.setClips(clips);
  auto expected = [&](const QString& search) {
    QStringList contents;
    for (const Clip& clip : clips)
      if (ClipFilter::matches(clip, search, std::nullopt)) contents.append(*clip.content());
    return contents;
  };
  for (const QString search : {"home", "ome", "e 49", "e 499", "x", "4"}) {
    model.setFilter(search, std::nullopt);
    EXPECT_EQ(rows(model), expected(search)) << search.toStdString();
  }
}

// A clip of long texts is looked at by the first search that reaches it,
// not when it comes in, and is found all the same: by the lower-cased form of
// a capital that is not ASCII, in a list searched anew and as a new clip
// while a search is on.
TEST(ClipListModel, ClipsOfLongTextsAreFoundByTheFirstSearchThatReachesThem) {
  using Kind = SteppedList::Change::Kind;
  const QString filler(ClipFilter::kEntryMadeAtOnce, u'x');
  const Clip longUpper = text(filler + QStringLiteral(" \u00dcBER")),
             longLower = text(filler + QStringLiteral(" \u00fcber")),
             longTitled =
                 text(filler + QStringLiteral(" a"), {.title = QStringLiteral("\u00dcBER")}),
             other = text(filler + QStringLiteral(" uber")), shortOne = text("short");
  const QString search = QStringLiteral("\u00fcber");
  ClipListModel model;
  model.setClips(QList<Clip>{longUpper, shortOne, other});
  model.setFilter(search, std::nullopt);
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.clipAt(0), longUpper);

  model.setClips(
      SteppedList{{longLower, longTitled, longUpper, shortOne, other}, {{Kind::kInserted, 0, 2}}});
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.clipAt(0), longLower);
  EXPECT_EQ(model.clipAt(1), longTitled);
  EXPECT_EQ(model.clipAt(2), longUpper);

  model.setFilter("", std::nullopt);
  EXPECT_EQ(model.rowCount(), 5);
}

// The first clip of an empty history, shown: the area swaps the
// illustration for the list while the model is still inside its change.
TEST(ClipListArea, ShowsTheFirstRowOfAnEmptyListAsItArrives) {
  using Kind = SteppedList::Change::Kind;
  ClipListModel model;
  ClipListArea area(&model);
  area.resize(420, 600);
  model.setClips(SteppedList{{}, {}, false});
  area.showValue();
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  EXPECT_NE(area.currentWidget(), area.view());

  model.setClips(SteppedList{{text("copied just now"), text("and another")},
                             {{Kind::kInserted, 0, 1}, {Kind::kInserted, 0, 1}}});
  EXPECT_EQ(area.currentWidget(), area.view());
  area.view()->viewport()->repaint();
  EXPECT_EQ(area.view()->visualRect(0).top(), 0);
  EXPECT_GT(area.view()->visualRect(1).top(), area.view()->visualRect(0).bottom());
}

// Where the list stands after its rows change: another search or folder
// shows the top; a clip coming or going above the rows being read leaves them
// where they are; at the very top the new clip shows.
TEST(ClipListView, ANewFilterShowsTheTopAndANewClipLeavesTheReadRowsInPlace) {
  using Kind = SteppedList::Change::Kind;
  QList<Clip> clips;
  for (int i = 0; i < 80; ++i)
    clips.append(text(QStringLiteral("clip %1").arg(i), {.folderId = 1 + i % 2}));
  ClipListModel model;
  ClipListArea area(&model);
  area.resize(420, 300);
  model.setClips(SteppedList{clips, {}, false});
  area.showValue();
  area.show();
  ClipListView* view = area.view();
  const auto readRow = [&] { return *model.clipAt(view->topRow()).content(); };
  const auto scrollDown = [&] {
    view->scrollToTop();
    view->scrollByPixels(1234);
    EXPECT_GT(view->topRow(), 5);
    EXPECT_GT(view->topOffset(), 0);
  };

  scrollDown();
  const QString read = readRow();
  const int offset = view->topOffset();
  clips.prepend(text(QStringLiteral("new"), {.folderId = 1}));
  model.setClips(SteppedList{clips, {{Kind::kInserted, 0, 1}}});
  view->viewport()->repaint();
  EXPECT_EQ(readRow(), read);
  EXPECT_EQ(view->topOffset(), offset);
  clips.removeFirst();
  model.setClips(SteppedList{clips, {{Kind::kRemoved, 0, 1}}});
  view->viewport()->repaint();
  EXPECT_EQ(readRow(), read);
  EXPECT_EQ(view->topOffset(), offset);

  view->scrollToTop();
  clips.prepend(text(QStringLiteral("newer"), {.folderId = 1}));
  model.setClips(SteppedList{clips, {{Kind::kInserted, 0, 1}}});
  view->viewport()->repaint();
  EXPECT_EQ(view->topRow(), 0);
  EXPECT_EQ(readRow(), "newer");

  scrollDown();
  model.setFilter(QStringLiteral("clip"), std::nullopt);
  EXPECT_EQ(view->topRow(), 0);
  EXPECT_EQ(view->topOffset(), 0);
  scrollDown();
  model.setFilter(QStringLiteral("clip"), 2);
  EXPECT_EQ(view->topRow(), 0);
  EXPECT_EQ(view->topOffset(), 0);
  EXPECT_EQ(readRow(), "clip 1");
}

// A tap on a row's link text opens the link the clip's context menu opens:
// the whole of a link longer than the row shows, a link that starts past
// the start the row shows, and the link at the end of a text too long to
// look through while its row is laid out, which is looked for on a worker:
// its row shows no link until it is found.
TEST(ClipListView, ATapOnALinkOpensTheWholeLinkOfTheMenu) {
  const QString longLink = QStringLiteral("https://example.org/") + QString(5000, u'a');
  QString words;
  while (words.size() < 20'000) words += QStringLiteral("plain words, ");
  const QString lateLink = QStringLiteral("https://example.org/late");
  QString manyWords;
  while (manyWords.size() <= ClipLinks::kLookedThroughAtOnce) manyWords += words;
  const QList<Clip> clips{text(longLink), text(words + lateLink + QStringLiteral(" end")),
                          text(QStringLiteral("see ") + longLink + QStringLiteral(" now")),
                          text(manyWords + lateLink), text(manyWords + QStringLiteral("no link"))};
  ClipListModel model;
  ClipListArea area(&model);
  area.resize(420, 600);
  model.setClips(clips);
  area.showValue();
  area.show();
  ClipListView* view = area.view();
  EXPECT_FALSE(view->rowLayout(3).hasLink());
  ASSERT_TRUE(waitUntil([&] { return view->rowLayout(3).hasLink(); }));
  EXPECT_FALSE(view->rowLayout(4).hasLink());
  QSignalSpy links(view, &ClipListView::linkPressed);
  const QStringList wanted{longLink, lateLink, longLink, lateLink};
  for (int row = 0; row < wanted.size(); ++row) {
    ASSERT_TRUE(view->rowLayout(row).hasLink()) << row;
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {},
        view->visualRect(row).topLeft() + view->rowLayout(row).contentRect().center().toPoint());
    ASSERT_EQ(links.count(), row + 1);
    const QString opened = links.at(row).at(1).toString();
    EXPECT_EQ(opened.size(), wanted[row].size()) << row;
    EXPECT_EQ(opened, wanted[row]) << row;
    EXPECT_EQ(clipLink(clips[row]), opened) << row;  // what the context menu opens
  }
}

class ClipListViewTest : public testing::Test {
 protected:
  ClipListViewTest() : area_(&model_) {
    area_.resize(420, 600);
    model_.setClips(QList<Clip>{text("first"), text("second https://example.org"), text("third"),
                                text("fourth")});
    area_.showValue();
    area_.show();
    view_ = area_.view();
  }

  QPoint inner(int row) const { return view_->visualRect(row).topLeft() + QPoint(100, 20); }
  QPoint padding(int row) const { return view_->visualRect(row).topLeft() + QPoint(100, 4); }
  QWidget* viewport() const { return view_->viewport(); }

  ClipListModel model_;
  ClipListArea area_;
  ClipListView* view_ = nullptr;
};

TEST_F(ClipListViewTest, AreaStates) {
  area_.showNoList();
  EXPECT_EQ(area_.currentWidget(), area_.message());
  EXPECT_EQ(area_.message()->text(), "No data");
  area_.showError("disk full");
  EXPECT_EQ(area_.message()->text(), "Error: disk full");
  area_.showWaiting();
  EXPECT_NE(area_.currentWidget(), area_.message());
  EXPECT_NE(area_.currentWidget(), view_);
  area_.showValue();
  EXPECT_EQ(area_.currentWidget(), view_);
  // Nothing passes: the illustration, until something passes again.
  model_.setFilter("nothing like this", std::nullopt);
  EXPECT_TRUE(area_.currentWidget()->isAncestorOf(area_.illustration()));
  EXPECT_EQ(area_.illustration()->height(), 120);
  EXPECT_EQ(area_.illustration()->accessibleName(), "No data");
  model_.setFilter("THIRD", std::nullopt);
  EXPECT_EQ(area_.currentWidget(), view_);
  EXPECT_EQ(model_.rowCount(), 1);
  EXPECT_EQ(model_.clipAt(0).content(), "third");
}

TEST_F(ClipListViewTest, HoverBelongsToTheInnerAreaAndStaysWithItsClip) {
  QTest::mouseMove(viewport(), inner(1));
  EXPECT_EQ(view_->hoveredIndex(), 1);
  EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);  // content with a link
  QTest::mouseMove(viewport(), padding(1));
  EXPECT_EQ(view_->hoveredIndex(), -1);
  EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(viewport(), inner(2));
  EXPECT_EQ(view_->hoveredIndex(), 2);
  EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);  // beside the text
  const QPoint plainText =
      view_->visualRect(2).topLeft() + view_->rowLayout(2).contentRect().center().toPoint();
  QTest::mouseMove(viewport(), plainText);
  EXPECT_EQ(view_->hoveredIndex(), 2);
  EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);  // over text without a link
  // A new clip at the top: the highlight moves down with its clip.
  model_.setClips(QList<Clip>{text("zeroth"), text("first"), text("second https://example.org"),
                              text("third"), text("fourth")});
  EXPECT_EQ(view_->hoveredIndex(), 3);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(viewport(), &leave);
  EXPECT_EQ(view_->hoveredIndex(), -1);
}

TEST_F(ClipListViewTest, TapsDoubleTapsAndTheRightButton) {
  QSignalSpy taps(view_, &ClipListView::rowTapped);
  QSignalSpy doubles(view_, &ClipListView::rowDoubleTapped);
  QSignalSpy copies(view_, &ClipListView::copyPressed);
  QSignalSpy links(view_, &ClipListView::linkPressed);
  QSignalSpy menus(view_, &ClipListView::contextMenuRequested);

  // A single tap is acted on once the double-click interval has passed.
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, padding(0));
  EXPECT_EQ(taps.count(), 0);
  ASSERT_TRUE(taps.wait());
  EXPECT_EQ(taps.takeFirst().at(0).toInt(), 0);

  // A double tap opens instead, and no tap follows.
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, inner(2));
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, inner(2));
  ASSERT_EQ(doubles.count(), 1);
  EXPECT_EQ(doubles.at(0).at(0).toInt(), 2);
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  EXPECT_EQ(taps.count(), 0);

  // The copy button and the link take their taps at once, not the row's.
  const QRect row1 = view_->visualRect(1);
  QTest::mouseClick(viewport(), Qt::LeftButton, {},
                    row1.topLeft() + view_->rowLayout(1).endSlotRect().center().toPoint());
  QTest::mouseClick(viewport(), Qt::LeftButton, {},
                    row1.topLeft() + view_->rowLayout(1).contentRect().center().toPoint());
  EXPECT_EQ(copies.count(), 1);
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(1).toString(), "https://example.org");
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  EXPECT_EQ(taps.count(), 0);

  QTest::mousePress(viewport(), Qt::RightButton, {}, padding(3));
  ASSERT_EQ(menus.count(), 1);
  EXPECT_EQ(menus.at(0).at(1).toInt(), 3);
  EXPECT_EQ(menus.at(0).at(0).toPoint(), viewport()->mapToGlobal(padding(3)));
}

TEST_F(ClipListViewTest, DoneMarkStaysWithItsClipUntilItsTimeIsUp) {
  view_->setDoneMarkDuration(200);
  QSignalSpy expired(view_, &ClipListView::doneMarkExpired);
  view_->setCopiedIndex(2);
  EXPECT_TRUE(view_->rowLayout(2).showsDoneMark());
  EXPECT_FALSE(view_->rowLayout(1).showsDoneMark());
  viewport()->repaint();
  // A new clip arrives meanwhile: the mark moves down with its clip.
  model_.setClips(QList<Clip>{text("zeroth"), text("first"), text("second"), text("third")});
  EXPECT_EQ(view_->copiedIndex(), 3);
  EXPECT_TRUE(view_->rowLayout(3).showsDoneMark());
  EXPECT_FALSE(view_->rowLayout(2).showsDoneMark());
  ASSERT_TRUE(expired.wait());
  EXPECT_EQ(view_->copiedIndex(), -1);
  EXPECT_FALSE(view_->rowLayout(3).showsDoneMark());
}

// The hovered row, the copied row and a tap waiting out the double-click time
// stay with their clip whatever changes the rows above it, and are gone when
// the clip is no longer shown.
TEST_F(ClipListViewTest, HoverDoneMarkAndAPendingTapStayWithTheirClip) {
  using Kind = SteppedList::Change::Kind;
  const Clip first = text("first"), second = text("second https://example.org"),
             third = text("third"), fourth = text("fourth"), fresh = text("fresh");
  struct Case {
    const char* name;
    std::function<void(ClipListModel&)> change;
    int row;  // where "third" is shown afterwards, or -1
  };
  const QList<Case> cases = {
      {"a clip inserted above",
       [&](ClipListModel& m) {
         m.setClips(SteppedList{{fresh, first, second, third, fourth}, {{Kind::kInserted, 0, 1}}});
       },
       3},
      {"a clip removed above",
       [&](ClipListModel& m) {
         m.setClips(SteppedList{{first, third, fourth}, {{Kind::kRemoved, 1, 1}}});
       },
       1},
      {"the clip itself moved to the top",
       [&](ClipListModel& m) {
         m.setClips(SteppedList{{third, first, second, fourth},
                                {{Kind::kRemoved, 2, 1}, {Kind::kInserted, 0, 1}}});
       },
       0},
      {"another list",
       [&](ClipListModel& m) {
         m.setClips(QList<Clip>{fresh, fourth, first, third});
       },
       3},
      {"a search that keeps it", [&](ClipListModel& m) { m.setFilter("ir", std::nullopt); }, 1},
      {"the clip deleted",
       [&](ClipListModel& m) {
         m.setClips(SteppedList{{first, second, fourth}, {{Kind::kRemoved, 2, 1}}});
       },
       -1},
      {"a search that hides it", [&](ClipListModel& m) { m.setFilter("sec", std::nullopt); }, -1},
  };
  QSignalSpy taps(view_, &ClipListView::rowTapped);
  QSignalSpy moves(view_, &ClipListView::indexesMoved);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_.setFilter(QString(), std::nullopt);
    model_.setClips(QList<Clip>{first, second, third, fourth});
    QTest::mouseMove(viewport(), padding(0));
    QTest::mouseMove(viewport(), inner(2));
    view_->setCopiedIndex(2);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, inner(2));
    ASSERT_EQ(view_->hoveredIndex(), 2);
    taps.clear();
    moves.clear();

    c.change(model_);
    EXPECT_EQ(view_->hoveredIndex(), c.row);
    EXPECT_EQ(view_->copiedIndex(), c.row);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0), (QVariantList{c.row, c.row}));
    if (c.row >= 0) {
      EXPECT_TRUE(view_->rowLayout(c.row).showsDoneMark());
      ASSERT_TRUE(taps.wait());
      EXPECT_EQ(taps.at(0).at(0).toInt(), c.row);
      EXPECT_EQ(model_.clipAt(c.row), third);
    } else {
      QTest::qWait(QApplication::doubleClickInterval() + 50);
      EXPECT_TRUE(taps.isEmpty());
    }
    view_->setCopiedIndex(-1);
  }
}

TEST_F(ClipListViewTest, ScrollsPageByPageToTheEndAndBack) {
  QList<Clip> many;
  for (int i = 0; i < 2000; ++i)
    many.append(text(QStringLiteral("clip %1").arg(i), {.tags = i % 3 ? "" : "tag"}));
  model_.setClips(many);
  for (int page = 0; page < 1000 && view_->topRow() < 1990; ++page)
    QTest::keyClick(view_, Qt::Key_PageDown);
  // The last row ends exactly at the bottom of the view.
  EXPECT_EQ(view_->visualRect(1999).bottom(), viewport()->height() - 1);
  QTest::keyClick(view_, Qt::Key_PageDown);
  EXPECT_EQ(view_->visualRect(1999).bottom(), viewport()->height() - 1);
  QTest::keyClick(view_, Qt::Key_Home);
  EXPECT_EQ(view_->topRow(), 0);
  EXPECT_EQ(view_->visualRect(0).top(), 0);
}

int thumbnailLoads = 0;

TEST_F(ClipListViewTest, ThumbnailsLoadWhenARowComesIntoViewAndNotForATitleChange) {
  ImageLoad load = [](Clip) -> Task<std::optional<QByteArray>> {
    ++thumbnailLoads;
    co_return std::nullopt;
  };
  view_->setThumbnailPainter(std::make_unique<ClipThumbnails>(load, view_));
  auto image = [](const QString& title) {
    return Clip(
        {.content = "image:7", .title = title, .payloadType = Clip::kPayloadImage, .imageId = "7"});
  };
  QList<Clip> clips{image("one")};
  for (int i = 0; i < 40; ++i) clips.append(text(QStringLiteral("clip %1").arg(i)));
  model_.setClips(clips);
  thumbnailLoads = 0;
  viewport()->repaint();
  viewport()->repaint();
  ASSERT_TRUE(QTest::qWaitFor([] { return thumbnailLoads == 1; }));

  clips[0] = image("renamed");
  model_.setClips(clips);
  viewport()->repaint();
  QTest::qWait(50);
  EXPECT_EQ(thumbnailLoads, 1);

  QTest::keyClick(view_, Qt::Key_End);
  viewport()->repaint();
  QTest::keyClick(view_, Qt::Key_Home);
  viewport()->repaint();
  EXPECT_TRUE(QTest::qWaitFor([] { return thumbnailLoads == 2; }));
}

}  // namespace
}  // namespace quillet
