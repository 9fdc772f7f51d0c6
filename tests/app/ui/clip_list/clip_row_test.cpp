// The filter, the tags, the date line and the layout of one row.
#include <QDateTime>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/ui/clip_list/clip_date_format.h"
#include "app/ui/clip_list/clip_filter.h"
#include "app/ui/clip_list/clip_row_layout.h"
#include "app/ui/clip_list/clip_row_style.h"
#include "app/ui/clip_list/clip_tags.h"

namespace quillet {
namespace {

// Builds a clip from the given fields with only the content replaced, so each case spells out just
// the fields it tests.
Clip text(const QString& content, Clip::Fields fields = {}) {
  fields.content = content;
  return Clip(fields);
}

// Gives every image the same content string; the filter cases below check that this string,
// "image" and "4f2a" alike, is never matched.
Clip image(Clip::Fields fields = {}) {
  fields.content = QStringLiteral("image:4f2a");
  fields.payloadType = Clip::kPayloadImage;
  return Clip(fields);
}

TEST(ClipFilter, MatchesContentTitleAndTagsAsPlainLowerCasedSubstrings) {
  const Clip note = text("Meeting at Noon", {.tags = "work, Urgent", .title = "Agenda"});
  const Clip picture = image({.tags = "cats,dogs", .title = "Holiday"});
  const Clip bare = text("plain");  // no title, no tags
  struct Case {
    const Clip& clip;
    QString search;
    bool shown;
  } cases[] = {
      {note, "", true},
      {note, "NOON", true},       // capitals find lower case
      {note, "agenda", true},     // title
      {note, "work, urg", true},  // tags text, separator included
      {note, "work,urg", false},  // no splitting or trimming
      {note, "at noon ", false},  // no trimming of the search either
      {note, "m*g", false},       // no patterns
      {picture, "image", false},  // an image's content is never searched
      {picture, "4f2a", false},
      {picture, "HOLI", true},
      {picture, "cats,dogs", true},  // two tags with the comma between them
      {bare, "plain", true},
      {bare, "null", false},  // a missing title or tags matches nothing
      {text("Straße ÄÖÜ"), "äöü", true},
      {text("tab\there"), "\t", true},
  };
  // Passing std::nullopt as the folder leaves the search alone to decide; the message names the
  // clip and the search so a failing row of the table can be found.
  for (const Case& c : cases)
    EXPECT_EQ(ClipFilter::matches(c.clip, c.search, std::nullopt), c.shown)
        << c.clip.toString().toStdString() << " / " << c.search.toStdString();
}

TEST(ClipFilter, FolderMatchWantsTheSameFolderAndHidesClipsWithoutOne) {
  const Clip inSeven = text("a", {.folderId = 7});
  const Clip inEight = text("a", {.folderId = 8});
  const Clip loose = text("a");
  // With folder 7 chosen, only a clip whose folderId is exactly 7 passes; a clip with no folder is
  // hidden rather than treated as a match.
  EXPECT_TRUE(ClipFilter::matches(inSeven, "", 7));
  EXPECT_FALSE(ClipFilter::matches(inEight, "", 7));
  EXPECT_FALSE(ClipFilter::matches(loose, "", 7));
  // Without a folder, every clip passes on an empty search, whatever its folderId.
  for (const Clip& clip : {inSeven, inEight, loose})
    EXPECT_TRUE(ClipFilter::matches(clip, "", std::nullopt));
}

// The filter searches most clips in their own bytes with ASCII capitals
// folded and keeps lower-cased copies of the others: whichever way a clip is
// searched, the answer is that of lower-casing both sides.
TEST(ClipFilter, AgreesWithLowerCasingBothSidesInEveryScript) {
  // The texts hold characters whose lower case is not plain ASCII folding: the Kelvin sign, dotted
  // capital I, titlecase ǅ, ß and a NUL kept by the explicit length of 8.
  const QStringList texts{"TODO café",   "Ärger im Büro",  "ΑΒΓ δέλτα",
                          "İstanbul",    "straße STRASSE", "😀 Smile",
                          "ǅemal",       "\u212A kelvin",  "plain ascii",
                          "MiXeD ascii", "tab\tHERE",      QString::fromUtf8("nul\0Byte", 8)};
  // Searches mix upper and lower forms of those characters, plus ones that match nothing, so both
  // answers occur for each script.
  const QStringList searches{
      "todo c", "É",        "ä",  "ärger im", "αβγ δ", "ΔΈΛ",
      "i̇st",    "istanbul", "ss", "SS",       "😀 s",   "ǆ",
      "Ǆe",     "k k",      "K",  "mixed",    "\tH",   QString::fromUtf8("l\0b", 3),
      "a",      "xyz"};
  for (const QString& content : texts) {
    for (const QString& search : searches) {
      const bool expected = content.toLower().contains(search.toLower());
      EXPECT_EQ(ClipFilter::matches(text(content), search, std::nullopt), expected)
          << content.toStdString() << " / " << search.toStdString();
      // The same strings as tags, with content "x", test the tags path; "x" contains none of the
      // searches, so the expected answer still comes from the tags alone.
      EXPECT_EQ(ClipFilter::matches(text("x", {.tags = content}), search, std::nullopt), expected)
          << "tags " << content.toStdString() << " / " << search.toStdString();
    }
  }
}

TEST(ClipFilter, FollowsInsertsAndRemovesOfTheList) {
  ClipFilter filter;
  // "Ärger" keeps a lower-cased copy, the others are searched in place: the
  // entries must stay beside their clips as the list changes.
  QList<Clip> clips{text("ALPHA"), text("Ärger beta"), text("gamma")};
  // apply reads clips through this accessor by index, so the filter's own entries must line up
  // with the test's list after each change.
  const auto at = [&clips](qsizetype index) -> const Clip& { return clips.at(index); };
  filter.reset(clips.cbegin(), clips.cend());
  const QList<Clip> added{text("alphabet Ö")};
  // The filter is told of the insert before the list changes; afterwards the list is ALPHA,
  // "alphabet Ö", "Ärger beta", gamma.
  filter.insert(1, added.cbegin(), added.cend());
  clips.insert(1, added.first());
  // apply returns the matching indices in ascending order: "alpha" is found in the first two rows
  // only.
  EXPECT_EQ(filter.apply(at, "alpha", std::nullopt), (std::vector<int>{0, 1}));
  EXPECT_EQ(filter.apply(at, "ä", std::nullopt), (std::vector<int>{2}));
  EXPECT_EQ(filter.apply(at, "ö", std::nullopt), (std::vector<int>{1}));
  // QList::remove(0, 2) drops two rows from index 0, leaving "Ärger beta" and gamma; the filter
  // drops its two entries the same way.
  filter.remove(0, 2);
  clips.remove(0, 2);
  // "a" is found in "beta" and "gamma", so both remaining rows match.
  EXPECT_EQ(filter.apply(at, "a", std::nullopt), (std::vector<int>{0, 1}));
  EXPECT_EQ(filter.apply(at, "Ä", std::nullopt), (std::vector<int>{0}));
  EXPECT_EQ(filter.apply(at, "alpha", std::nullopt), std::vector<int>{});
}

TEST(ClipTags, SplitsAtCommasTrimsAndDropsEmptyPieces) {
  struct Case {
    std::optional<QString> text;
    QStringList tags;
  } cases[] = {
      {std::nullopt, {}},           {"", {}}, {" , ,, ", {}}, {", , word ,,", {"word"}},
      {"b, a ,b", {"b", "a", "b"}},  // order and duplicates kept
      {"one;two", {"one;two"}},      // "," is the only separator
  };
  // A null text is printed as "null" so a failing case can be told apart from the empty one.
  for (const Case& c : cases)
    EXPECT_EQ(parseTags(c.text), c.tags) << c.text.value_or("null").toStdString();
}

// Timestamps are read in local time; the test runs with TZ=UTC.
TEST(ClipDateFormat, MonthDayAndTwentyFourHourTimeInTheLocalesOrder) {
  // 13 December 2026 at 18:55 in UTC; with TZ=UTC the local time is the same.
  const qint64 time = QDateTime(QDate(2026, 12, 13), QTime(18, 55), Qt::UTC).toMSecsSinceEpoch();
  // English puts the month first and shows no year.
  EXPECT_EQ(ClipDateFormat("en").format(time), "Dec 13 18:55");
  EXPECT_EQ(ClipDateFormat("de").format(time), "13. Dez. 18:55");
  // No data of its own: the fallback goes to plain Chinese.
  EXPECT_EQ(ClipDateFormat("zh-Hant").format(time), ClipDateFormat("zh").format(time));
  EXPECT_TRUE(ClipDateFormat("zh").format(time).contains(QStringLiteral("12月13日")));
  EXPECT_EQ(ClipDateFormat("en").format(0), "Jan 1 00:00");
  // A timestamp too large for a date gives an empty string.
  EXPECT_EQ(ClipDateFormat("en").format(std::numeric_limits<qint64>::max()), "");
}

class ClipRowLayoutTest : public testing::Test {
 protected:
  ClipRowLayout layout(const Clip& clip, int width = 400,
                       Qt::LayoutDirection direction = Qt::LeftToRight) {
    // The row is laid out with the fixture's style, English dates, "Image" as the label for
    // images, and the given direction.
    return ClipRowLayout(clip, width, false, {style_, dates_, "Image", direction});
  }

  QWidget widget_;
  // style_ is read from widget_, which is declared above it and so is built first; reordering
  // these members would read an unconstructed widget.
  ClipRowStyle style_ = ClipRowStyle::of(&widget_);
  ClipDateFormat dates_{"en"};
};

TEST_F(ClipRowLayoutTest, PinMarkOnlyForPriorityOne) {
  struct Case {
    std::optional<qint64> priority;
    bool pinned;
  } cases[] = {{1, true}, {10, false}, {0, false}, {2, false}, {std::nullopt, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(layout(text("a", {.priority = c.priority})).hasPinMark(), c.pinned);
    EXPECT_EQ(layout(image({.priority = c.priority})).hasPinMark(), c.pinned);
  }
}

TEST_F(ClipRowLayoutTest, TitleLinesAndImageLabels) {
  EXPECT_EQ(layout(text("a", {.title = ""})).titleText(), "");
  EXPECT_EQ(layout(text("a", {.title = "Notes"})).titleText(), "Notes");
  // An untitled image shows the label as its title, and with a width but no height its size line
  // falls back to the same label.
  const ClipRowLayout untitled = layout(image({.title = "", .imageWidth = 1920}));
  EXPECT_EQ(untitled.titleText(), "Image");
  EXPECT_EQ(untitled.sizeText(), "Image");  // a width without a height
  const ClipRowLayout sized = layout(image({.imageWidth = 1920, .imageHeight = 1080}));
  EXPECT_EQ(sized.sizeText(), QStringLiteral("1920 × 1080"));
  // The 72 by 72 thumbnail sits 12 px down, so the row is 12 + 72 + 12 = 96 px high.
  EXPECT_EQ(sized.thumbnailRect(), QRectF(18, 12, 72, 72));
  EXPECT_EQ(sized.height(), 72 + 24);
  // A missing timestamp is formatted as 0, the start of the epoch in UTC.
  EXPECT_EQ(layout(text("a", {.timestamp = std::nullopt})).dateText(), "Jan 1 00:00");
}

TEST_F(ClipRowLayoutTest, ChipsOnlyForNonEmptyTags) {
  const int plain = layout(text("a")).height();
  EXPECT_EQ(layout(text("a", {.tags = ""})).height(), plain);
  EXPECT_EQ(layout(text("a", {.tags = ",,"})).chips(), QStringList{});
  EXPECT_EQ(layout(text("a", {.tags = " , x ,"})).chips(), QStringList{"x"});
  EXPECT_GT(layout(text("a", {.tags = "x"})).height(), plain);
  // Many chips wrap onto further lines.
  const ClipRowLayout many = layout(text("a", {.tags = QString("tag,").repeated(60)}), 300);
  EXPECT_EQ(many.chips().size(), 60);
  // Wrapped at width 300, the 60 chips add more than 40 px over a row with one chip.
  EXPECT_GT(many.height(), layout(text("a", {.tags = "tag"}), 300).height() + 40);
  EXPECT_TRUE(layout(image({.tags = "x"})).chips().isEmpty());  // images show no tags
}

TEST_F(ClipRowLayoutTest, LongAndUnusualTextsShowAtMostThreeLines) {
  // 2,000,000 copies of "word " make 10,000,000 characters.
  const QString tenMegabytes = QString("word ").repeated(2'000'000);
  const QString noSpaces(200'000, u'x');
  const QString lines = "one\ntwo\r\nthree\rfour\nfive";
  const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
  const QString rightToLeft = QStringLiteral("שלום עולם ").repeated(200);
  const QString emoji = QStringLiteral("😀").repeated(5000);
  // withNul stays out of this loop because it fits on one line.
  for (const QString& content : {tenMegabytes, noSpaces, lines, rightToLeft, emoji}) {
    const QStringList shown = layout(text(content)).contentLines();
    EXPECT_EQ(shown.size(), 3) << content.left(20).toStdString();
    // The last shown line ends in U+2026, the ellipsis that marks the cut.
    EXPECT_TRUE(shown.back().endsWith(QChar(0x2026))) << content.left(20).toStdString();
  }
  // "\r\n" breaks once, so the first two lines are "one" and "two" with no empty line between
  // them.
  EXPECT_EQ(layout(text(lines)).contentLines().mid(0, 2), (QStringList{"one", "two"}));
  const QStringList nul = layout(text(withNul)).contentLines();
  ASSERT_EQ(nul.size(), 1);
  // The NUL is shown as U+FFFD, and the text stays one line.
  EXPECT_EQ(nul[0], QStringLiteral("before\uFFFDafter"));
  EXPECT_EQ(layout(text("")).contentLines(), QStringList{""});
  // A null content is laid out like the empty string: one empty line.
  EXPECT_EQ(layout(Clip({.content = nullptr})).contentLines(), QStringList{""});
  // A cut never splits a surrogate pair.
  for (const QString& line : layout(text(emoji)).contentLines())
    EXPECT_FALSE(line.back().isHighSurrogate() || line.front().isLowSurrogate());
}

TEST_F(ClipRowLayoutTest, PartsUnderThePointer) {
  using Part = ClipRowLayout::Part;
  const Clip withLink = text("see https://example.org/x now", {.priority = 1});
  const ClipRowLayout row = layout(withLink);
  ASSERT_TRUE(row.hasLink());
  EXPECT_EQ(clipLink(withLink), "https://example.org/x");
  // (5, 5) lies in the outer padding, before the inner rectangle begins.
  EXPECT_EQ(row.partAt({5, 5}), Part::kPadding);
  EXPECT_EQ(row.partAt({row.width() - 5.0, row.height() / 2.0}), Part::kPadding);
  EXPECT_EQ(row.partAt(row.endSlotRect().center()), Part::kCopyButton);
  EXPECT_EQ(row.partAt(row.contentRect().center()), Part::kLink);
  EXPECT_EQ(row.partAt(row.pinRect().center()), Part::kPinMark);
  // Sixty pixels from the right and two above the inner bottom is inside the row but on no other
  // part.
  EXPECT_EQ(row.partAt({row.width() - 60.0, row.innerRect().bottom() - 2}), Part::kInner);
  EXPECT_EQ(layout(text("no link here")).partAt({20, 20}), Part::kPlainText);
  EXPECT_EQ(layout(image()).partAt({50, 50}), Part::kThumbnail);
  // Right to left: the copy button is at the left, the text at the right.
  const ClipRowLayout mirrored = layout(text("שלום"), 400, Qt::RightToLeft);
  // In right-to-left layout the copy slot ends within 60 px of the left edge.
  EXPECT_LT(mirrored.endSlotRect().right(), 60);
  EXPECT_EQ(mirrored.partAt({380, 20}), Part::kPlainText);
  EXPECT_EQ(mirrored.partAt(mirrored.endSlotRect().center()), Part::kCopyButton);
}

}  // namespace
}  // namespace quillet
