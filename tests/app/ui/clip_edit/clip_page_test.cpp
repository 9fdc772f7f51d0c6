// The clip edit page, driven through its widgets over a real database: what
// closing it writes, and that a failed replacement keeps the old clip.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sanitizer/allocator_interface.h>

#include <atomic>

#include "app/database/sql_connection.h"
#include "app/l10n/app_localizations.h"
#include "app/repository/clip_reop.h"
#include "app/ui/clip_edit/clip_page.h"
#include "app/ui/clip_edit/clip_page_state.h"
#include "app/ui/support/navigator.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/logger.h"
#include "app/util/md5.h"
#include "core/wait.h"
#include "tests/app/database/store_fixture.h"

namespace quillet {
namespace {

Clip textClip(const QString& content, qint64 timestamp, std::optional<QString> title = {},
              qint64 priority = 1) {
  return Clip({.content = content,
               .favourite = false,
               .priority = priority,
               .state = 0,
               .tags = QStringLiteral("work, urgent"),
               .timestamp = timestamp,
               .folderId = 7,
               .title = title,
               .contentHash = generateMd5(content)});
}

class ClipPageTest : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store.emplace(database);
    insertClips();
    sync.emplace(database);

    window.resize(360, 600);
    UiScope::install(&window, Theme::quilletApp(), AppLocale{"de", {}, {}});
    RouteTable routes;
    routes.add(QStringLiteral("/"), [] { return new QWidget; });
    routes.add(QStringLiteral("clip_edit"), [this] { return new ClipPage(database, edited); });
    navigator = new Navigator(std::move(routes), &window);
    navigator->resize(window.size());
    navigator->start(QStringLiteral("/"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // The pinned clip that is edited, and a newer one that is not pinned.
  void insertClips() {
    waitFor(store->clear());
    waitFor(store->insert(edited));
    waitFor(store->insert(textClip(QStringLiteral("Other text"), 200, std::nullopt, 10)));
  }

  ClipPage* openPage() {
    navigator->pushNamed(QStringLiteral("clip_edit"));
    return qobject_cast<ClipPage*>(navigator->currentPage());
  }

  // Closes the page by its button and waits until whatever it saved has been
  // written (writes are done in the order they were asked for).
  void closePage(ClipPage* page) {
    QPointer<ClipPage> alive(page);
    QTest::mouseClick(page->closeButton(), Qt::LeftButton);
    EXPECT_NE(navigator->currentPage(), page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive.isNull());
    waitFor(database->writeTxn([](WriteTransaction&) -> Task<void> { co_return; }));
  }

  static void retype(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(field, Qt::Key_Delete);
    else
      QTest::keyClicks(field, text);
  }

  std::optional<Clip> stored(const QString& content) {
    return waitFor(store->getByContent(content));
  }

  Clip edited = textClip(QStringLiteral("Meeting at 10"), 100, QStringLiteral("Plan"));
  std::optional<ClipReop> store;
  std::optional<test::RecordingSync> sync;
  QWidget window;
  Navigator* navigator = nullptr;
};

TEST_F(ClipPageTest, ShowsTheClipWithNothingFocused) {
  ClipPage* page = openPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->titleField()->text(), "Plan");
  EXPECT_EQ(page->contentField()->toPlainText(), "Meeting at 10");
  EXPECT_EQ(page->titleField()->placeholderText(),
            lookupAppLocalizations(AppLocale{"de", {}, {}}).titleOptional());
  EXPECT_TRUE(page->contentField()->placeholderText().isEmpty());
  EXPECT_EQ(page->titleField()->font().pixelSize(), 16);
  EXPECT_EQ(page->titleField()->font().weight(), QFont::DemiBold);
  EXPECT_EQ(page->contentField()->font().pixelSize(), 16);
  EXPECT_FALSE(page->titleField()->hasFocus());
  EXPECT_FALSE(page->contentField()->hasFocus());
  // The content field takes all the height below the title.
  EXPECT_GT(page->contentField()->height(), page->height() / 2);

  // Enter in the title moves on to the content; Enter there is a new line.
  page->titleField()->setFocus();
  QTest::keyClick(page->titleField(), Qt::Key_Return);
  EXPECT_TRUE(page->contentField()->hasFocus());
  QTest::keyClick(page->contentField(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(page->contentField(), Qt::Key_Return);
  EXPECT_EQ(page->contentField()->toPlainText(), "Meeting at 10\n");
  closePage(page);
  EXPECT_TRUE(stored(QStringLiteral("Meeting at 10\n")));
}

TEST_F(ClipPageTest, ClosingWithoutAChangeWritesNothing) {
  ClipPage* page = openPage();
  // The old title typed back counts as no change.
  retype(page->titleField(), QStringLiteral("Holiday"));
  retype(page->titleField(), QStringLiteral("Plan"));
  EXPECT_EQ(page->state()->pendingSave().kind, ClipPageState::Save::Kind::kNothing);
  closePage(page);
  EXPECT_TRUE(sync->calls.empty());
  EXPECT_EQ(stored(QStringLiteral("Meeting at 10")), edited);
}

TEST_F(ClipPageTest, ATitleChangeUpdatesTheClip) {
  struct Case {
    QString typed;
    std::optional<QString> title;
  };
  for (const Case& c :
       {Case{QStringLiteral(" Plan "), QStringLiteral(" Plan ")}, Case{QString(), std::nullopt}}) {
    SCOPED_TRACE(c.typed.toStdString());
    insertClips();
    sync->calls.clear();
    ClipPage* page = openPage();
    retype(page->titleField(), c.typed);
    closePage(page);
    EXPECT_EQ(sync->kinds(), QStringList{"update"});
    EXPECT_EQ(stored(QStringLiteral("Meeting at 10")), edited.copyWith({.title = c.title}));
  }
}

TEST_F(ClipPageTest, AContentChangeReplacesTheClipKeepingItsPlace) {
  struct Case {
    const char* name;
    QString content;
    QString title;
  };
  const QList<Case> cases = {
      {"one more space", QStringLiteral("Meeting at 10 "), QStringLiteral("Plan")},
      {"content and title", QStringLiteral("Meeting at 11"), QStringLiteral("New plan")},
      {"emptied content and title", QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    insertClips();
    sync->calls.clear();
    ClipPage* page = openPage();
    retype(page->contentField(), c.content);
    retype(page->titleField(), c.title);
    closePage(page);

    EXPECT_FALSE(stored(QStringLiteral("Meeting at 10")));
    const Clip expected({.content = c.content,
                         .favourite = false,
                         .priority = 1,
                         .state = 0,
                         .tags = QStringLiteral("work, urgent"),
                         .timestamp = 100,
                         .folderId = 7,
                         .title = c.title.isEmpty() ? std::nullopt : std::optional(c.title),
                         .contentHash = generateMd5(c.content)});
    EXPECT_EQ(stored(c.content), expected);
    EXPECT_EQ(sync->kinds(), (QStringList{"delete", "insert"}));
    // The pinned clip stays at the top, above the newer unpinned one.
    const auto listed = waitFor(store->clipDao().readListedClips());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.at(0).content(), c.content);
  }
}

TEST_F(ClipPageTest, ContentOfAnotherClipLeavesOneClipWithTheEditedValues) {
  ClipPage* page = openPage();
  retype(page->contentField(), QStringLiteral("Other text"));
  closePage(page);
  const std::optional<Clip> merged = stored(QStringLiteral("Other text"));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->title(), "Plan");
  EXPECT_EQ(merged->timestamp(), 100);
  EXPECT_EQ(merged->priority(), 1);
  EXPECT_EQ(merged->folderId(), 7);
  EXPECT_EQ(waitFor(store->clipDao().readListedClips()).size(), 1);
}

// Text from web pages and Windows programs holds no-break spaces, line
// separators and "\r\n": an edit elsewhere in the text must keep them, and a
// character typed and deleted again must leave the clip alone.
TEST_F(ClipPageTest, AnEditKeepsTheCharactersItDidNotTouch) {
  const QString content = QStringLiteral("10\u00a0km\r\nthen\u2028rest\r\nend");
  waitFor(store->insert(textClip(content, 300)));
  const std::optional<Clip> original = stored(content);
  ASSERT_TRUE(original);
  edited = *original;

  ClipPage* page = openPage();
  page->contentField()->setFocus();
  QTest::keyClick(page->contentField(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(page->contentField(), Qt::Key_X);
  QTest::keyClick(page->contentField(), Qt::Key_Backspace);
  EXPECT_EQ(page->state()->pendingSave().kind, ClipPageState::Save::Kind::kNothing);
  QTest::keyClicks(page->contentField(), QStringLiteral("!"));
  closePage(page);
  EXPECT_FALSE(stored(content));
  EXPECT_TRUE(stored(content + QStringLiteral("!")));
}

// Texts keep their line breaks as they came: Windows and old Mac endings side
// by side, paragraph and line separators, a NUL, the document's own frame
// marks. Closing the page without a change leaves the clip alone, and
// changing one word changes that word and nothing else.
TEST_F(ClipPageTest, TheFieldGivesBackEveryCharacterItShows) {
  struct Case {
    const char* name;
    QString content;
  };
  QString huge;
  for (int line = 0; huge.size() < 10'000'000; ++line)
    huge += QStringLiteral("line %1 of the log\r\n\u2029tab\tthen\n").arg(line) +
            (line == 150'000 ? QStringLiteral("the word\r") : QString());
  const QList<Case> cases = {
      {"mixed endings", QStringLiteral("one\r\ntwo\nthe word\r\nend\n")},
      {"lone carriage returns", QStringLiteral("one\rthe word\r\rend")},
      {"paragraph separators", QStringLiteral("one\u2029the word\u2029")},
      {"line separators", QStringLiteral("one\u2028the word\u2028end")},
      {"a NUL", QStringLiteral("one") + QChar(0) + QStringLiteral("the word\nend") + QChar(0)},
      {"frame marks", QStringLiteral("one\ufdd0the word\ufdd1\r\nend")},
      {"ten megabytes", huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waitFor(store->clear());
    edited = textClip(c.content, 300);
    waitFor(store->insert(edited));
    sync->calls.clear();

    closePage(openPage());
    EXPECT_TRUE(sync->calls.empty());
    // (Compared, not printed: a failure would print megabytes.)
    EXPECT_TRUE(stored(c.content) == edited);

    ClipPage* page = openPage();
    page->contentField()->setTextCursor(
        page->contentField()->document()->find(QStringLiteral("word")));
    page->contentField()->setFocus();
    QTest::keyClicks(page->contentField(), QStringLiteral("verb"));
    closePage(page);
    QString expected = c.content;
    expected.replace(expected.indexOf(QStringLiteral("the word")), 8, QStringLiteral("the verb"));
    EXPECT_FALSE(stored(c.content).has_value());
    EXPECT_TRUE(stored(expected).has_value());
  }
}

// Two edits on different lines, typed as a user types them: every line
// break the user did not touch keeps its form.
TEST_F(ClipPageTest, EditsOnSeveralLinesKeepTheOtherLineBreaks) {
  const QString content =
      QStringLiteral("one\ntwo three\romega four\u2029epsilon five\r\nzeta six");
  waitFor(store->clear());
  edited = textClip(content, 300);
  waitFor(store->insert(edited));

  ClipPage* page = openPage();
  QPlainTextEdit* field = page->contentField();
  field->setFocus();
  QTextCursor cursor = field->textCursor();
  cursor.setPosition(3);
  field->setTextCursor(cursor);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Return);
  QTest::keyClicks(field, QStringLiteral("seven"));
  closePage(page);
  EXPECT_FALSE(stored(content));
  EXPECT_TRUE(
      stored(QStringLiteral("onetwo three\romega four\u2029epsilon five\r\nzeta six\r\nseven")));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The largest block allocated while `watching`, through the sanitizer's
// allocation hooks (there is one pair per process; it is installed once).
std::atomic<bool> watching{false};
std::atomic<size_t> largestAllocation{0};
void noteAllocation(const volatile void*, size_t size) {
  if (!watching) return;
  size_t seen = largestAllocation.load();
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
}
void noteFree(const volatile void*) {}
bool watchAllocations() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
  return installed;
}
#define QUILLET_WATCH_ALLOCATIONS 1
#endif
#endif

// A key typed into a text of megabytes allocates nothing of the text's size:
// the page reads its field once, when it saves. (Two million characters show
// it as well as the ten of the largest clips, in a fifth of the time.)
TEST_F(ClipPageTest, TypingIntoAHugeTextDoesNotCopyItPerKey) {
#ifdef QUILLET_WATCH_ALLOCATIONS
  ASSERT_TRUE(watchAllocations());
  QString huge;
  for (int line = 0; line < 2000; ++line)
    huge += QStringLiteral("%1 ").arg(line, 6) + QString(992, QChar('a' + line % 26)) + '\n';
  waitFor(store->insert(textClip(huge, 300)));
  edited = *stored(huge);

  ClipPage* page = openPage();
  // At the start of the text, where the page opens it.
  page->contentField()->setFocus();
  // The document's own buffer grows at the first keys.
  QTest::keyClicks(page->contentField(), QStringLiteral("first"));
  largestAllocation = 0;
  watching = true;
  QTest::keyClicks(page->contentField(), QStringLiteral(" and twenty more keys"));
  watching = false;
  EXPECT_LT(largestAllocation.load(), size_t(1) << 20);

  closePage(page);
  EXPECT_TRUE(stored(QStringLiteral("first and twenty more keys") + huge));
#else
  GTEST_SKIP() << "needs the sanitizer's allocation hooks (the dev build)";
#endif
}

// When the new clip cannot be stored, the old one must not be lost with it.
TEST_F(ClipPageTest, AFailedReplacementKeepsTheOldClip) {
  waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection.exec(
          "CREATE TRIGGER refuse BEFORE INSERT ON Clip WHEN NEW.content = 'Meeting at 11' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
  }));
  LogCapture log;
  ClipPage* page = openPage();
  retype(page->contentField(), QStringLiteral("Meeting at 11"));
  closePage(page);

  EXPECT_EQ(stored(QStringLiteral("Meeting at 10")), edited);
  EXPECT_FALSE(stored(QStringLiteral("Meeting at 11")));
  EXPECT_TRUE(sync->calls.empty()) << "the cloud keeps the old clip too";
  ASSERT_EQ(log.lines(LogLevel::kError).size(), 1);
  EXPECT_TRUE(log.lines(LogLevel::kError)[0].startsWith("Saving the edited clip failed"));
}

}  // namespace
}  // namespace quillet
