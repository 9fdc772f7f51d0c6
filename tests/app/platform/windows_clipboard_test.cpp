// The retried clipboard read and the text read, with the waits recorded
// instead of slept.
#include "app/platform/windows_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <deque>
#include <numeric>

#include "app/platform/clipboard_text.h"
#include "app/util/logger.h"
#include "core/awaitables.h"
#include "core/wait.h"
#include "tests/app/platform/fake_host.h"

namespace quillet {
namespace {

using std::chrono::milliseconds;

// One scripted attempt: a result (maybe nothing) or a failure.
struct Outcome {
  // An attempt with neither text nor failure stands for "nothing on the clipboard".
  std::optional<QString> text;
  std::exception_ptr failure;
};

Outcome text(const char* value) {
  return {QString::fromUtf8(value), nullptr};
}
Outcome nothing() {
  return {};
}
template <typename E>
Outcome fails(E error) {
  return {std::nullopt, std::make_exception_ptr(error)};
}
// The code "Clipboard error" is the only one the reader retries; any other code passes through, as
// the last retry test shows.
Outcome clipboardError(const QString& message = QStringLiteral("Unable to open clipboard"),
                       codec::Value details = {}) {
  return fails(ChannelError(QStringLiteral("Clipboard error"), message, std::move(details)));
}

class ReadWindowsClipboardTest : public testing::Test {
 protected:
  // Reads through readWindowsClipboard with the scripted attempts.
  std::optional<QString> read(std::deque<Outcome> script) {
    script_ = std::move(script);
    // attempt is called once per try and consumes one scripted Outcome. The second lambda says
    // whether the clipboard change being read is still the current one.
    return waitFor(readWindowsClipboard<QString>([this] { return attempt(this); },
                                                 [this] { return current_; }));
  }

  static Task<std::optional<QString>> attempt(ReadWindowsClipboardTest* self) {
    ++self->attempts_;
    // Yields once before reading the script, so each attempt actually suspends, as a real read
    // over a channel would.
    co_await delay(milliseconds(0));
    Outcome next = self->script_.front();
    self->script_.pop_front();
    if (next.failure) std::rethrow_exception(next.failure);
    co_return next.text;
  }

  // Replaces the real wait: it records the requested duration, runs onWait_, and yields instead of
  // sleeping.
  static Task<void> recordWait(ReadWindowsClipboardTest* self, milliseconds duration) {
    self->waits_.push_back(duration);
    if (self->onWait_) self->onWait_();
    co_await delay(milliseconds(0));
  }

  std::deque<Outcome> script_;
  bool current_ = true;
  int attempts_ = 0;
  std::vector<milliseconds> waits_;
  std::function<void()> onWait_;
  // Declared after every member its lambda touches, so it is destroyed first and the replacement
  // wait never outlives them.
  ScopedClipboardWait fakeWait_{[this](milliseconds d) { return recordWait(this, d); }};
  LogCapture log_;
};

TEST_F(ReadWindowsClipboardTest, NotCurrentAtTheStartReadsNothing) {
  current_ = false;
  EXPECT_EQ(read({text("never")}), std::nullopt);
  // Currency is checked before the first attempt, so nothing is read at all.
  EXPECT_EQ(attempts_, 0);
  EXPECT_TRUE(waits_.empty());
  EXPECT_TRUE(log_.entries().isEmpty());
}

TEST_F(ReadWindowsClipboardTest, NothingOnTheFirstAttemptIsNotRetried) {
  // An empty read on the first attempt ends the read; it does not count as a failure.
  EXPECT_EQ(read({nothing(), text("never")}), std::nullopt);
  EXPECT_EQ(attempts_, 1);
  EXPECT_TRUE(waits_.empty());
  EXPECT_TRUE(log_.entries().isEmpty());
}

TEST_F(ReadWindowsClipboardTest, RetriesClipboardErrorsUntilItReads) {
  EXPECT_EQ(read({clipboardError(), clipboardError(), text("copied")}), QStringLiteral("copied"));
  EXPECT_EQ(attempts_, 3);
  // The first two waits of the schedule are 40 and 80 ms, one after each failed attempt.
  EXPECT_EQ(waits_, (std::vector<milliseconds>{milliseconds(40), milliseconds(80)}));
  EXPECT_TRUE(log_.entries().isEmpty());
}

TEST_F(ReadWindowsClipboardTest, GivesUpAfterNineFailuresWithOneWarning) {
  std::deque<Outcome> script;
  for (int i = 1; i <= 8; ++i) script.push_back(clipboardError());
  script.push_back(
      clipboardError(QStringLiteral("still held"), codec::Value("by another program")));
  script.push_back(text("never"));
  EXPECT_EQ(read(script), std::nullopt);
  // Nine attempts with a wait between each pair gives eight waits, and their total is 3120 ms.
  EXPECT_EQ(attempts_, 9);
  EXPECT_EQ(waits_, std::vector<milliseconds>(kClipboardRetrySchedule.begin(),
                                              kClipboardRetrySchedule.end()));
  EXPECT_EQ(std::accumulate(waits_.begin(), waits_.end(), milliseconds(0)), milliseconds(3120));
  // Only the last failure is reported, as its message followed by its details in parentheses.
  EXPECT_EQ(log_.lines(LogLevel::kWarning),
            QStringList{QStringLiteral(
                "Unable to read the Windows clipboard: still held (by another program)")});
  EXPECT_EQ(log_.entries().size(), 1);
}

TEST_F(ReadWindowsClipboardTest, WarningShowsANullMessageAndDetailsAsNull) {
  std::deque<Outcome> script(9,
                             fails(ChannelError(QStringLiteral("Clipboard error"), std::nullopt)));
  EXPECT_EQ(read(script), std::nullopt);
  EXPECT_EQ(log_.lines(LogLevel::kWarning),
            QStringList{QStringLiteral("Unable to read the Windows clipboard: null (null)")});
}

TEST_F(ReadWindowsClipboardTest, EndsWhenTheChangeIsNoLongerCurrentAfterAWait) {
  // The hook runs during the first wait and marks the change as stale, so the reader must check
  // currency after each wait.
  onWait_ = [this] { current_ = false; };
  // The reader stops without a second attempt and without a warning, and the scripted text is
  // never read.
  EXPECT_EQ(read({clipboardError(), text("too late")}), std::nullopt);
  EXPECT_EQ(attempts_, 1);
  EXPECT_EQ(waits_, std::vector<milliseconds>{milliseconds(40)});
  EXPECT_TRUE(log_.entries().isEmpty());
}

TEST_F(ReadWindowsClipboardTest, PassesOtherFailuresOnAtOnce) {
  // The code must match exactly; a difference in case, a trailing space, or the message text used
  // as the code is not retried.
  for (const char* code : {"clipboard error", "Clipboard Error", "Clipboard error ",
                           "Unable to open clipboard", "invalid_image", ""}) {
    SCOPED_TRACE(code);
    attempts_ = 0;
    try {
      read({fails(ChannelError(QString::fromUtf8(code), QStringLiteral("m"))), text("never")});
      ADD_FAILURE() << "no failure";
    } catch (const ChannelError& error) {
      EXPECT_EQ(error.code(), QString::fromUtf8(code));
    }
    // Every failure of this kind ends the read after a single attempt.
    EXPECT_EQ(attempts_, 1);
  }
  // Failures that are not ChannelError are passed on unchanged as well.
  EXPECT_THROW(read({fails(FormatError(QStringLiteral("bad bytes")))}), FormatError);
  EXPECT_THROW(read({fails(MissingHandlerError("readImage", "images"))}), MissingHandlerError);
  EXPECT_TRUE(waits_.empty());
  EXPECT_TRUE(log_.entries().isEmpty());
}

// --- clipboard text -------------------------------------------------------------

// The text comes from the host's "readText", which is given the limit.
class ClipboardTextTest : public ReadWindowsClipboardTest {
 protected:
  // The fake host answers "readText" on this channel, records each call, and answers through
  // answer_.
  void SetUp() override {
    host_.handle(
        "com.vessant.orrel.quillet.windows.image",
        [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          calls_.push_back(call);
          answer_(*result);
        });
  }
  std::optional<QByteArray> readText(qint64 limit = 1000) {
    const std::optional<ReplyBytes> text =
        waitFor(readClipboardText([this] { return current_; }, limit));
    if (!text) return std::nullopt;
    // The reply view is copied into an owned QByteArray so the test can compare plain bytes.
    return text->bytes().toByteArray();
  }

  test::FakeHost host_;
  std::function<void(codec::MethodResult&)> answer_;
  std::vector<codec::MethodCall> calls_;
};

TEST_F(ClipboardTextTest, WaitsFirstThenAsksTheHostWithTheLimit) {
  const QByteArray utf8 = QStringLiteral("h\u00e9llo \U0001F600").toUtf8();
  answer_ = [&](codec::MethodResult& result) {
    result.success(codec::Value(codec::Bytes(utf8.cbegin(), utf8.cend())));
  };
  // The bytes come back exactly as the host sent them, multi-byte UTF-8 included.
  EXPECT_EQ(readText(4321), utf8);
  // A single 60 ms wait happens before the host is asked.
  EXPECT_EQ(waits_, std::vector<milliseconds>{milliseconds(60)});
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].method, "readText");
  const codec::Value* limit = calls_[0].arguments.find("limit");
  ASSERT_NE(limit, nullptr);
  ASSERT_NE(limit->getIf<std::int64_t>(), nullptr);
  // The limit is sent as a 64-bit integer under the key "limit".
  EXPECT_EQ(*limit->getIf<std::int64_t>(), 4321);
}

// A large text is not copied on its way to the app: it is read where the
// host's reply holds it, right after the reply's head, in the buffer the host
// read it into.
TEST_F(ClipboardTextTest, TheTextIsReadWhereTheReplyHoldsIt) {
  codec::Bytes text(70000, 'x');
  // The pointer below is captured before text is moved into the reply, so it points at the storage
  // the reply takes over.
  text.reserve(text.size() + 8);  // room for the reply's head, as the host's reads leave
  const char* buffer = reinterpret_cast<const char*>(text.data());
  answer_ = [&](codec::MethodResult& result) { result.success(codec::Value(std::move(text))); };
  const std::optional<ReplyBytes> read =
      waitFor(readClipboardText([this] { return current_; }, 100000));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 70000);
  // The view starting inside the original allocation shows that the text was not copied on its way
  // to the app.
  EXPECT_EQ(read->bytes().data(), buffer + 7);  // envelope, type byte, five-byte size
  EXPECT_EQ(read->bytes().count('x'), 70000);
}

TEST_F(ClipboardTextTest, NotCurrentStillWaitsFirstAndAsksNothing) {
  answer_ = [](codec::MethodResult& result) { result.success(codec::Value(codec::Bytes{'x'})); };
  current_ = false;
  EXPECT_EQ(readText(), std::nullopt);
  // The wait still happens before currency is checked, and a stale change then sends no call.
  EXPECT_EQ(waits_, std::vector<milliseconds>{milliseconds(60)});
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ClipboardTextTest, NullIsNothingAndTooLargeIsItsOwnFailure) {
  answer_ = [](codec::MethodResult& result) { result.success(); };
  // A null reply means no text.
  EXPECT_EQ(readText(), std::nullopt);
  answer_ = [](codec::MethodResult& result) {
    result.error("text_too_large", "The clipboard text is larger than 1000 bytes");
  };
  EXPECT_THROW(readText(), ClipboardTextTooLarge);
  // "text_too_large" becomes ClipboardTextTooLarge on the first try; the text read does not retry
  // it.
  EXPECT_EQ(calls_.size(), 2u);  // not retried
}

}  // namespace
}  // namespace quillet
