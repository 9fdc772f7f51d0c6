// What the edit page stores for what its field shows: the clip's own line
// breaks wherever the user did not change them.
#include <QList>

#include <gtest/gtest.h>

#include <functional>

#include "app/ui/clip_edit/shown_text.h"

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

}  // namespace
}  // namespace quillet
