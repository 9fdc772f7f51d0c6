// What the edit page stores for what its field shows: the clip's own line
// breaks wherever the user did not change them.
#include <QList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "app/ui/clip_edit/shown_text.h"

// Texts that differ only in their line breaks, told apart in a failure.
void PrintTo(const QString& text, std::ostream* out) {
  QString shown;
  for (const QChar c : text) {
    if (c == u'\r' || c == u'\n' || c.unicode() > 0x7e)
      shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    else
      shown += c;
  }
  *out << '"' << shown.toStdString() << '"';
}

namespace quillet {
namespace {

constexpr QChar kBreak = QChar::ParagraphSeparator;

TEST(ShownTextTest, LineBreaksComeBackAsTheClipHadThem) {
  struct Case {
    const char* name;
    QString original;
    // The field's text after the edit, from what it was shown.
    std::function<QString(QString)> edit;
    QString stored;
  };
  const QList<Case> cases = {
      {"no edit", QStringLiteral("a\r\nb\nc\rd\u2029e\ufdd0f"),
       [](QString s) -> QString { return s; }, QStringLiteral("a\r\nb\nc\rd\u2029e\ufdd0f")},
      // The span from the first to the last change holds the old breaks.
      {"words changed on two lines", QStringLiteral("one\rtwo\r\nthree\nfour"),
       [](QString s) -> QString { return s.replace("one", "1").replace("four", "4"); },
       QStringLiteral("1\rtwo\r\nthree\n4")},
      {"a line typed into a text with Windows endings", QStringLiteral("one\ntwo\r\nthree"),
       [](QString s) -> QString { return s.replace("two", QStringLiteral("two") + kBreak + "2"); },
       QStringLiteral("one\ntwo\r\n2\r\nthree")},
      {"a line typed into a text with other endings", QStringLiteral("one\rtwo"),
       [](QString s) -> QString { return s + kBreak; }, QStringLiteral("one\rtwo\n")},
      {"two lines joined", QStringLiteral("one\r\ntwo\rthree"),
       [](QString s) -> QString { return s.remove(kBreak); }, QStringLiteral("onetwothree")},
      {"the first line break deleted", QStringLiteral("one\r\ntwo\rthree"),
       [](QString s) -> QString { return s.remove(3, 1); }, QStringLiteral("onetwo\rthree")},
      {"everything replaced", QStringLiteral("one\r\ntwo"),
       [](QString) -> QString { return QStringLiteral("new") + kBreak + "text"; },
       QStringLiteral("new\r\ntext")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShownText text(c.original);
    EXPECT_FALSE(text.shown().contains(u'\r'));
    EXPECT_FALSE(text.shown().contains(u'\n'));
    EXPECT_EQ(text.restore(c.edit(text.shown())), c.stored);
  }
}

// The field's edits one by one, as its document reports them: the breaks
// the user did not touch keep their forms, however many edits there were and
// wherever they were.
TEST(ShownTextTest, EditsKeepTheFormsOfTheBreaksTheyDidNotTouch) {
  struct Edit {
    // Where: after the first `anchor` in the field (its end when null), moved
    // on by `offset`.
    QString anchor;
    qsizetype offset;
    qsizetype removed;
    QString added;
  };
  struct Case {
    const char* name;
    QString original;
    QList<Edit> edits;
    QString stored;
  };
  const QString br(kBreak);
  const QList<Case> cases = {
      {"a line joined, then one added at the end",
       QStringLiteral("one\ntwo three\romega four\u2029epsilon five\r\nzeta six"),
       {{"one", 0, 1, ""}, {QString(), 0, 0, br}, {QString(), 0, 0, "seven"}},
       QStringLiteral("onetwo three\romega four\u2029epsilon five\r\nzeta six\r\nseven")},
      {"a line split, then two joined further down",
       QStringLiteral("alpha beta\rgamma\ndelta\u2029omega"),
       {{"alpha", 0, 0, br}, {"delta", 0, 1, ""}},
       QStringLiteral("alpha\n beta\rgamma\ndeltaomega")},
      {"a word changed, two lines joined and one added",
       QStringLiteral("one\r\ntwo\nthree\rfour\u2029five"),
       {{"two", -3, 3, "2"}, {"three", 0, 1, ""}, {QString(), 0, 0, br + "six"}},
       QStringLiteral("one\r\n2\nthreefour\u2029five\r\nsix")},
      {"a word dragged two lines down (one edit)",
       QStringLiteral("one two\r\nthree\nfour"),
       {{"one ", 0, 14, br + "three" + br + "fourtwo"}},
       QStringLiteral("one \r\nthree\nfourtwo")},
      {"an edit reported over the whole text",
       QStringLiteral("a\rb\nc\r\nd"),
       {{QString(), -7, 7, "a" + br + "b" + br + "cd"}},
       QStringLiteral("a\rb\ncd")},
      {"a break deleted and typed again, and a mark added",
       QStringLiteral("one\rtwo"),
       {{"one", 0, 1, ""}, {"one", 0, 0, br}, {QString(), 0, 0, "!"}},
       QStringLiteral("one\ntwo!")},
      {"a break deleted and typed again, nothing else",
       QStringLiteral("one\rtwo"),
       {{"one", 0, 1, ""}, {"one", 0, 0, br}},
       QStringLiteral("one\rtwo")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownText text(c.original);
    QString field = text.shown();
    for (const Edit& e : c.edits) {
      const qsizetype position =
          (e.anchor.isNull() ? field.size() : field.indexOf(e.anchor) + e.anchor.size()) + e.offset;
      ASSERT_GE(position, 0);
      field.replace(position, e.removed, e.added);
      text.edit(position, e.removed, e.added);
    }
    EXPECT_EQ(text.restore(field), c.stored);
  }
}

}  // namespace
}  // namespace quillet
