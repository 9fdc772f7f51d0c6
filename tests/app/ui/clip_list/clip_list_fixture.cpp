/*
 * Sets up each clip list test: a temporary home kept for the process, a counted clipboard wait, a
 * fake host whose channel handlers record calls and answer as the fixture's fields say, a fresh
 * database, a log capture, services and a started page state. Tests change those fields to steer
 * the fake channels. TearDown resets the state first, then waits until no clipboard wait is
 * pending and the watcher's last call is "stop". Captured log lines are printed only when the test
 * failed.
 */
#include "tests/app/ui/clip_list/clip_list_fixture.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/startup/initialize_app.h"
#include "core/awaitables.h"
#include "core/wait.h"
#include "tests/support/temp_env.h"

namespace quillet::test {

namespace {

// The image cache is kept for the whole process, so its home is too.
const TempHome& processHome() {
  // Built on the first call and kept until the process exits; SetUp calls this only to create it.
  static const TempHome home;
  return home;
}

// A missing or non-string "text" argument gives a null QString, which the text clipboard handler
// still records and writes.
QString textArgument(const codec::MethodCall& call) {
  const codec::Value* text = call.arguments.find("text");
  const std::string* value = text ? text->getIf<std::string>() : nullptr;
  return value ? QString::fromStdString(*value) : QString();
}

}  // namespace

// The count rises while a delay is in progress and falls when it ends; TearDown waits for it to
// return to zero.
Task<void> ClipListTest::countedWait(ClipListTest* test, std::chrono::milliseconds duration) {
  ++test->pendingClipboardWaits;
  co_await delay(duration);
  --test->pendingClipboardWaits;
}

ClipListTest::ImageAnswer ClipListTest::noImage() {
  // Answers success with an empty value, which the reader sees as no image.
  return [](std::unique_ptr<codec::MethodResult> result) { result->success(codec::Value()); };
}

ClipListTest::ImageAnswer ClipListTest::image(const QByteArray& bytes) {
  // The bytes are captured by value, so the answer does not depend on the caller's array once
  // queued.
  return [bytes](std::unique_ptr<codec::MethodResult> result) {
    result->success(codec::Value(codec::Bytes(bytes.cbegin(), bytes.cend())));
  };
}

void ClipListTest::SetUp() {
  processHome();
  clipboardWait = std::make_unique<ScopedClipboardWait>(
      [this](std::chrono::milliseconds duration) { return countedWait(this, duration); });
  host = std::make_unique<FakeHost>();
  host->handle("com.vessant.orrel.quillet.windows.image",
               [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
                 // "readText" is neither counted in imageReads nor takes a queued answer; every
                 // other method does both, or answers null when the queue is empty.
                 if (call.method == "readText") return answerTextRead(call, *result);
                 ++imageReads;
                 if (imageAnswers.empty()) return noImage()(std::move(result));
                 ImageAnswer answer = std::move(imageAnswers.front());
                 imageAnswers.pop_front();
                 answer(std::move(result));
               });
  host->handle("com.vessant.orrel.quillet.windows.feedback",
               [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
                 feedback.push_back(call.method);
                 result->success();
               });
  host->handle("quillet/clipboard_watcher",
               [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
                 watcherCalls.push_back(call.method);
                 result->success();
               });
  host->handle("quillet/text_clipboard",
               [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
                 const QString text = textArgument(call);
                 writtenTexts.push_back(text);
                 // The text is recorded before failing or holding, so writtenTexts also lists
                 // writes that never succeeded.
                 if (textWriteFails) return result->error("clipboard_write_failed", std::nullopt);
                 if (holdTextWrites) {
                   // The caller's write stays unanswered until the test answers or drops
                   // heldTextWrite.
                   heldTextWrite = std::move(result);
                   return;
                 }
                 QGuiApplication::clipboard()->setText(text);
                 result->success();
               });
  host->handle("quillet/url_launcher",
               [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
                 const codec::Value* url = call.arguments.find("url");
                 // A missing or non-string url is recorded as an empty string, keeping one entry
                 // per launch.
                 launchedUrls.push_back(
                     url && url->getIf<std::string>() ? *url->getIf<std::string>() : std::string());
                 result->success(codec::Value(urlLaunchSucceeds));
               });

  // One folder for the process with a rising counter: each test opens a new file (clips1, clips2,
  // ...) and so starts with no clips.
  static QTemporaryDir folders;
  static int databases = 0;
  database = waitFor(
      Database::open(folders.path(), QStringLiteral("clips%1").arg(++databases), appSchema()));
  // Cleared so text left by an earlier test is not taken as a new copy.
  QGuiApplication::clipboard()->clear();
  log = std::make_unique<LogCapture>();
  services = makeAppServices(nullptr, database, preferences);
  state = std::make_unique<ClipListPageState>(services);
  state->initState();
  // On failure the assertion returns from SetUp at once.
  ASSERT_TRUE(waitForListed(0));
}

void ClipListTest::answerTextRead(const codec::MethodCall& call, codec::MethodResult& result) {
  if (textAnswer) return textAnswer(call, result);
  // The text of the process's clipboard, as the host reads another
  // program's.
  const QString text = QGuiApplication::clipboard()->text();
  // A clipboard without text answers success with no value; otherwise the answer is the text as
  // UTF-8 bytes.
  if (text.isNull()) return result.success();
  const QByteArray utf8 = text.toUtf8();
  result.success(codec::Value(codec::Bytes(utf8.cbegin(), utf8.cend())));
}

void ClipListTest::TearDown() {
  state.reset();
  // Runs still waiting to read the clipboard end at their next check, and
  // the watcher's stop reaches the host, before the host goes.
  EXPECT_TRUE(waitUntil([&] {
    return pendingClipboardWaits == 0 && !watcherCalls.empty() && watcherCalls.back() == "stop";
  }));
  // Lets queued events run before the clipboard wait hook is removed.
  QCoreApplication::processEvents();
  clipboardWait.reset();
  if (HasFailure())
    for (const LogCapture::Entry& entry : log->entries())
      std::cerr << entry.line.toStdString() << "\n";
}

void ClipListTest::copyInAnotherProgram(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  reportClipboardChange();
}

void ClipListTest::reportClipboardChange() {
  host->call("quillet/clipboard_watcher/listener", "onClipboardChanged");
}

QList<Clip> ClipListTest::listed() const {
  // Empty while the live list has no value, such as before the first list arrives.
  if (!state->liveClips.hasValue()) return {};
  return state->liveClips.value().toList();
}

bool ClipListTest::waitForListed(qsizetype count) {
  const bool reached = waitUntil([&] {
    return state->liveClips.hasValue() && qsizetype(state->liveClips.value().size()) == count;
  });
  EXPECT_TRUE(reached) << "listed " << listed().size() << " clips, not " << count;
  return reached;
}

bool ClipListTest::waitForLines(LogLevel level, const QString& prefix, int count) {
  const auto matching = [&] {
    int n = 0;
    // Recounted on every poll, so lines logged while waiting are included.
    for (const QString& line : log->lines(level)) n += line.startsWith(prefix) ? 1 : 0;
    return n;
  };
  const bool reached = waitUntil([&] { return matching() >= count; });
  EXPECT_TRUE(reached) << "no line " << prefix.toStdString();
  // None beyond the expected count.
  QCoreApplication::processEvents();
  // After one more round of events, an extra matching line makes this check fail even though the
  // wait succeeded.
  EXPECT_EQ(matching(), count) << prefix.toStdString();
  return reached;
}

}  // namespace quillet::test
