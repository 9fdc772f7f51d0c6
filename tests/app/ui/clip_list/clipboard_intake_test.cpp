// Taking in clipboard changes and copying clips back, through the watcher's
// channel, the fake host and the process's clipboard.
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include "app/database/database.h"
#include "app/image/image_processor.h"
#include "app/l10n/app_localizations.h"
#include "app/platform/engine_binding.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "app/ui/support/snack_bar_host.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/md5.h"
#include "app/util/preferences.h"
#include "core/completer.h"
#include "core/wait.h"
#include "tests/app/ui/clip_list/clip_list_fixture.h"

namespace quillet::test {
namespace {

const QString kNewData = QStringLiteral("new clipboard data: ");
const QString kImageFailure = QStringLiteral("Failed to process clipboard image: ");

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// The image id of clipboard bytes: their MD5, in lowercase hexadecimal.
QString md5Of(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QImage smallImage() {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 90));
  return image;
}

class ClipboardIntakeTest : public ClipListTest {
 protected:
  void SetUp() override {
    setFeedbackPreferences(true, true);
    ClipListTest::SetUp();
  }
  void setFeedbackPreferences(bool sound, bool animation) {
    ASSERT_TRUE(preferences.setBool(prefkeySoundEffects, sound));
    ASSERT_TRUE(preferences.setBool(prefkeyAnimationEffects, animation));
  }
};

struct TextCase {
  const char* name;
  QString text;
};

class TextRoundTripTest : public ClipboardIntakeTest,
                          public testing::WithParamInterface<TextCase> {};

// A text copied elsewhere becomes one clip with exactly that text; copied
// back from the list it reaches the clipboard unchanged, and the change that
// the copy causes stores nothing and plays nothing.
TEST_P(TextRoundTripTest, StoredAndCopiedBackExactly) {
  const QString text = GetParam().text;
  copyInAnotherProgram(text);
  ASSERT_TRUE(waitForListed(1));
  const Clip clip = listed().first();
  EXPECT_EQ(clip.content(), text);
  EXPECT_EQ(clip.priority(), 10);
  EXPECT_EQ(clip.state(), 0);
  EXPECT_EQ(clip.payloadType(), Clip::kPayloadText);
  EXPECT_EQ(clip.contentHash(), generateMd5(text));
  EXPECT_EQ(clip.folderId(), std::nullopt);
  EXPECT_EQ(clip.title(), std::nullopt);
  EXPECT_EQ(clip.tags(), std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return feedback.size() == 2; }));
  EXPECT_EQ(feedback, (std::vector<std::string>{"sound", "rotate"}));

  QGuiApplication::clipboard()->clear();
  waitFor(state->copy(clip, 0));
  ASSERT_EQ(writtenTexts.size(), 1u);
  EXPECT_EQ(writtenTexts.front(), text);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  EXPECT_EQ(state->copiedIndex, 0);

  reportClipboardChange();
  waitForLines(LogLevel::kDebug, kNewData, 2);
  EXPECT_EQ(listed().size(), 1);
  EXPECT_EQ(listed().first().timestamp(), clip.timestamp());
  EXPECT_EQ(feedback.size(), 2u);
  EXPECT_EQ(state->lastSelfCopied, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextRoundTripTest,
    testing::Values(TextCase{"Plain", QStringLiteral("hello")},
                    TextCase{"SpacesOnly", QStringLiteral("   ")},
                    TextCase{"Nul", QStringLiteral("before") + QChar(0) + QStringLiteral("after")},
                    TextCase{"RightToLeft", QStringLiteral("שלום עולם مرحبا")},
                    TextCase{"Emoji",
                             QStringLiteral("👋🏽 family 👨‍👩‍👧 flag 🇩🇰")},
                    TextCase{"LongLineWithoutSpaces", QString(200'000, QLatin1Char('x'))},
                    TextCase{"TenMegabytes", QString(10 * 1024 * 1024, QLatin1Char('q'))}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Makes the store refuse every new clip, as a full disk or a read-only data
// folder does, until the returned trigger is dropped.
void refuseInserts(Database& database, bool refuse) {
  waitFor(database.writeTxn([refuse](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([refuse](SqlConnection& connection) {
      connection.exec(refuse ? "CREATE TEMP TRIGGER refuseClips BEFORE INSERT ON main.Clip "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"
                             : "DROP TRIGGER temp.refuseClips");
    });
  }));
}

// A clip the store refuses plays no feedback; the user is told in the
// pop-up: at once while it is shown, else when it is shown next. The
// program goes on taking clips in.
TEST_F(ClipboardIntakeTest, AClipTheStoreRefusesIsToldInThePopupWithoutFeedback) {
  QWidget page;
  state->setPage(&page);
  const QString notice = UiScope::localizationsOf(&page).clipSaveFailed();
  SnackBarHost* bar = SnackBarHost::of(&page);
  refuseInserts(*database, true);

  copyInAnotherProgram(QStringLiteral("refused while hidden"));
  ASSERT_TRUE(waitForLines(LogLevel::kError, QStringLiteral("Failed to store clipboard text: ")));
  EXPECT_TRUE(bar->currentText().isEmpty());
  page.show();
  EXPECT_TRUE(waitUntil([&] { return bar->currentText() == notice; }));

  imageAnswers.push_back(image(encoded(smallImage(), "PNG")));
  reportClipboardChange();
  ASSERT_TRUE(waitForLines(LogLevel::kError, kImageFailure));
  EXPECT_TRUE(waitUntil([&] { return bar->pendingCount() == 1; }));
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(feedback.empty());

  refuseInserts(*database, false);
  copyInAnotherProgram(QStringLiteral("stored"));
  ASSERT_TRUE(waitForListed(1));
  EXPECT_TRUE(waitUntil([&] { return feedback.size() == 2; }));
}

// A large copy makes short log lines: the text is cut, not copied whole.
TEST_F(ClipboardIntakeTest, ALargeTextMakesShortLogLines) {
  copyInAnotherProgram(QString(5'000'000, QLatin1Char('w')));
  ASSERT_TRUE(waitForListed(1));
  waitForLines(LogLevel::kDebug, kNewData, 1);
  for (const LogCapture::Entry& entry : log->entries())
    EXPECT_LT(entry.line.size(), 2000) << entry.line.left(80).toStdString();
}

TEST_F(ClipboardIntakeTest, BurstOfChangesStoresOnlyTheNewest) {
  copyInAnotherProgram(QStringLiteral("first"));
  copyInAnotherProgram(QStringLiteral("second"));
  copyInAnotherProgram(QStringLiteral("third"));
  ASSERT_TRUE(waitForListed(1));
  EXPECT_EQ(listed().first().content(), QStringLiteral("third"));
  // The two overtaken runs ended at a check: one text read, one feedback.
  waitForLines(LogLevel::kDebug, kNewData, 1);
  ASSERT_TRUE(waitUntil([&] { return feedback.size() == 2; }));
  EXPECT_EQ(state->changeGeneration, 3);
}

class IntakeAtTheEndTest : public ClipboardIntakeTest, public testing::WithParamInterface<bool> {};

// At the app's end every clipboard change that reached the app is stored
// before finishRunsForQuit() returns: one whose run is reading the text, or
// one whose report is still queued on the event loop. A change reported
// afterwards is not taken in.
TEST_P(IntakeAtTheEndTest, StoresWhatReachedTheAppAndTakesNothingAfter) {
  const bool queued = GetParam();
  const QString text = QStringLiteral("copied just before the end");
  QGuiApplication::clipboard()->setText(text);
  if (queued)
    codec::MethodChannel(appMessenger(), "quillet/clipboard_watcher/listener")
        .invokeMethod("onClipboardChanged", codec::Value(), nullptr);
  else
    reportClipboardChange();
  ClipboardIntake::finishRunsForQuit(*services);
  EXPECT_EQ(services->intakeRuns->running, 0);
  EXPECT_TRUE(waitFor(ClipReop(database).getByContent(text)).has_value());

  copyInAnotherProgram(QStringLiteral("copied after the end began"));
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(state->changeGeneration, 1);
  EXPECT_EQ(services->intakeRuns->running, 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, IntakeAtTheEndTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ReportStillQueued" : "RunReadingTheText";
                         });

TEST_F(ClipboardIntakeTest, ChangeWithNothingStoresNothingAndForgetsTheOwnCopy) {
  state->lastSelfCopied = std::make_shared<const SelfCopiedText>(SelfCopiedText{"mine"});
  reportClipboardChange();  // the clipboard is empty
  waitForLines(LogLevel::kDebug, kNewData, 1);
  EXPECT_EQ(state->lastSelfCopied, nullptr);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(feedback.empty());
}

TEST_F(ClipboardIntakeTest, AnotherProgramsTextAfterTheOwnCopyIsStored) {
  // The app copied "A"; before that change is read, B arrives: the record is
  // consumed by B's run and B is stored.
  state->lastSelfCopied = std::make_shared<const SelfCopiedText>(SelfCopiedText{"A"});
  QGuiApplication::clipboard()->setText(QStringLiteral("A"));
  reportClipboardChange();
  copyInAnotherProgram(QStringLiteral("B"));
  ASSERT_TRUE(waitForListed(1));
  EXPECT_EQ(listed().first().content(), QStringLiteral("B"));
  EXPECT_EQ(state->lastSelfCopied, nullptr);
}

TEST_F(ClipboardIntakeTest, FeedbackFollowsThePreferencesAtEachClip) {
  setFeedbackPreferences(false, true);
  copyInAnotherProgram(QStringLiteral("one"));
  ASSERT_TRUE(waitUntil([&] { return feedback.size() == 1; }));
  EXPECT_EQ(feedback.back(), "rotate");
  setFeedbackPreferences(false, false);
  copyInAnotherProgram(QStringLiteral("two"));
  ASSERT_TRUE(waitForListed(2));
  waitForLines(LogLevel::kDebug, kNewData, 2);
  EXPECT_EQ(feedback.size(), 1u);
}

TEST_F(ClipboardIntakeTest, ImageIsStoredInTheSelectedFolder) {
  const QByteArray png = encoded(smallImage(), "PNG");
  waitFor(FolderRepo(database).insert(Folder(7, QStringLiteral("Seven"), 1), [] { return true; }));
  ASSERT_TRUE(waitUntil([&] { return state->selectedFolderId == 7; }));
  imageAnswers.push_back(image(png));
  QGuiApplication::clipboard()->setText(QStringLiteral("never read"));
  reportClipboardChange();
  ASSERT_TRUE(waitForListed(1));
  const Clip clip = listed().first();
  const QString id = md5Of(png);
  EXPECT_EQ(clip.content(), QStringLiteral("image:") + id);
  EXPECT_EQ(clip.payloadType(), Clip::kPayloadImage);
  EXPECT_EQ(clip.imageId(), id);
  EXPECT_EQ(clip.contentHash(), id);
  EXPECT_EQ(clip.imageWidth(), 6);
  EXPECT_EQ(clip.imageHeight(), 4);
  EXPECT_GT(clip.imageByteSize().value_or(0), 0);
  EXPECT_GT(clip.imageThumbnailByteSize().value_or(0), 0);
  EXPECT_EQ(clip.folderId(), 7);
  ASSERT_TRUE(waitUntil([&] { return feedback.size() == 2; }));
  EXPECT_TRUE(log->lines(LogLevel::kDebug).filter(kNewData).isEmpty());
}

// An image past its last check is stored when the screen goes while it is
// being stored, and plays no feedback for a screen that is not there.
TEST_F(ClipboardIntakeTest, ImageStoredAfterTheScreenWentPlaysNoFeedback) {
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "screen destroyed" : "screen disposed");
    if (!state->isMounted()) {
      state = std::make_unique<ClipListPageState>(services);
      state->initState();
    }
    waitFor(ClipReop(database).clear());
    feedback.clear();
    const auto inserts = [&] {
      return log->lines(LogLevel::kDebug).filter("insert image clip into local db").size();
    };
    const qsizetype insertsBefore = inserts();
    // The store's writer is held, so the image waits at its insert.
    Completer<void> release;
    Task<void> holder = database->writeTxn(
        [wait = release.task()](WriteTransaction&) mutable -> Task<void> { co_await wait; });
    const QByteArray png = encoded(destroyed ? smallImage().mirrored() : smallImage(), "PNG");
    imageAnswers.push_back(image(png));
    reportClipboardChange();
    ASSERT_TRUE(waitUntil([&] { return inserts() > insertsBefore; }));
    if (destroyed)
      state.reset();
    else
      state->dispose();
    release.complete();
    waitFor(std::move(holder));
    EXPECT_TRUE(waitUntil([&] {
      return waitFor(ClipReop(database).getByContent("image:" + md5Of(png))).has_value();
    }));
    EXPECT_TRUE(feedback.empty());
    EXPECT_TRUE(log->lines(LogLevel::kError).isEmpty());
  }
}

TEST_F(ClipboardIntakeTest, ImageEqualToAnOlderSha256ClipRefreshesThatClip) {
  const QByteArray png = encoded(smallImage(), "PNG");
  const QString legacyContent =
      QStringLiteral("image:") +
      QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
  ClipReop store(database);
  waitFor(store.insert(Clip({.content = legacyContent,
                             .priority = 1,
                             .state = 1,
                             .timestamp = 1000,
                             .folderId = 3,
                             .title = QStringLiteral("kept"),
                             .payloadType = Clip::kPayloadImage})));
  imageAnswers.push_back(image(png));
  reportClipboardChange();
  ASSERT_TRUE(waitForListed(1));
  const Clip clip = listed().first();
  EXPECT_EQ(clip.content(), legacyContent);
  EXPECT_EQ(clip.title(), QStringLiteral("kept"));
  EXPECT_EQ(clip.priority(), 1);
  EXPECT_EQ(clip.folderId(), std::nullopt);  // no folder selected
  EXPECT_EQ(clip.imageId(), md5Of(png));
  EXPECT_GT(clip.timestamp().value_or(0), 1000);
}

QByteArray bitmapClaimingMoreRows() {
  QByteArray bmp = encoded(smallImage(), "BMP");
  // The info header's height (offset 22 of the file): far more rows than
  // the file holds.
  qToLittleEndian<qint32>(5000, bmp.data() + 22);
  return bmp;
}

struct BadImageCase {
  const char* name;
  std::function<QByteArray()> bytes;
};

class BadImageTest : public ClipboardIntakeTest,
                     public testing::WithParamInterface<BadImageCase> {};

// No clip, one error line, no feedback, the change's text is not read, and
// the next change is taken in as usual.
TEST_P(BadImageTest, StoresNothingAndTheListGoesOn) {
  imageAnswers.push_back(image(GetParam().bytes()));
  QGuiApplication::clipboard()->setText(QStringLiteral("text beside the image"));
  reportClipboardChange();
  waitForLines(LogLevel::kError, kImageFailure, 1);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(feedback.empty());
  EXPECT_TRUE(log->lines(LogLevel::kDebug).filter(kNewData).isEmpty());

  copyInAnotherProgram(QStringLiteral("after"));
  ASSERT_TRUE(waitForListed(1));
  EXPECT_EQ(listed().first().content(), QStringLiteral("after"));
}

INSTANTIATE_TEST_SUITE_P(
    Images, BadImageTest,
    testing::Values(BadImageCase{"Undecodable",
                                 [] { return QByteArray("this is not a picture at all"); }},
                    BadImageCase{"Over50MiB",
                                 [] {
                                   QByteArray png = encoded(smallImage(), "PNG");
                                   png.append(QByteArray(ImageProcessor::kMaxInputBytes, '\0'));
                                   return png;
                                 }},
                    BadImageCase{"BitmapClaimingMoreRows", &bitmapClaimingMoreRows}),
    [](const testing::TestParamInfo<BadImageCase>& info) { return std::string(info.param.name); });

TEST_F(ClipboardIntakeTest, ClipboardOwnerThatNeverAnswersHoldsUpNothing) {
  std::unique_ptr<codec::MethodResult> held;
  imageAnswers.push_back(
      [&](std::unique_ptr<codec::MethodResult> result) { held = std::move(result); });
  reportClipboardChange();
  ASSERT_TRUE(waitUntil([&] { return held != nullptr; }));

  copyInAnotherProgram(QStringLiteral("later"));
  ASSERT_TRUE(waitForListed(1));
  EXPECT_EQ(listed().first().content(), QStringLiteral("later"));

  // When the stale read does answer, its run has been overtaken: nothing more.
  held->success(codec::Value(codec::Bytes{'x'}));
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(listed().size(), 1);
  EXPECT_TRUE(log->lines(LogLevel::kError).isEmpty());
}

TEST_F(ClipboardIntakeTest, FailedTextWriteLeavesNoMarkAndTheSameTextIsStoredAgain) {
  copyInAnotherProgram(QStringLiteral("payload"));
  ASSERT_TRUE(waitForListed(1));
  const Clip clip = listed().first();
  textWriteFails = true;
  EXPECT_ANY_THROW(waitFor(state->copy(clip, 0)));
  EXPECT_EQ(state->copiedIndex, -1);
  EXPECT_EQ(state->lastSelfCopied, nullptr);

  copyInAnotherProgram(QStringLiteral("payload"));
  ASSERT_TRUE(waitUntil(
      [&] { return !listed().isEmpty() && listed().first().timestamp() > clip.timestamp(); }));
}

TEST_F(ClipboardIntakeTest, CopiesThatShowNoMark) {
  // Empty text: nothing is written.
  waitFor(state->copy(Clip({.content = QString()}), 0));
  EXPECT_TRUE(writtenTexts.empty());
  // An image whose file is gone from the cache (and no cloud to ask): one
  // error line, no mark.
  waitFor(state->copy(Clip({.content = QStringLiteral("image:gone"),
                            .payloadType = Clip::kPayloadImage,
                            .imageId = QStringLiteral("0123456789abcdef0123456789abcdef")}),
                      1));
  EXPECT_EQ(state->copiedIndex, -1);
  EXPECT_EQ(
      log->lines(LogLevel::kError).filter(QStringLiteral("Failed to copy image clip: ")).size(), 1);
}

}  // namespace
}  // namespace quillet::test
