/*
 * Checks the application logger. LogCapture collects lines in memory with their level and channel,
 * and captures nest so that only the innermost one receives. textForLog shortens long texts for
 * log lines, and errorWithTrace formats an exception. standardErrorOf redirects file descriptor 2
 * into a temporary file to see what the logger writes when no capture is active.
 */
#include "app/util/logger.h"
#include "core/errors.h"
#include "tests/app/model/printers.h"

#include <QRegularExpression>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <thread>

namespace quillet {
namespace {

using Channel = LogCapture::Channel;

TEST(LoggerTest, CaptureRecordsEveryLineWithItsLevelAndChannel) {
  LogCapture capture;
  appLogger().debug("first");
  Logger::instance().warning("second");
  developerLog("dao insert clip: Clip(content: x)");
  appLogger().error("third\nwith a second line");
  // A line logged on another thread still reaches the capture made on this one, and it comes last
  // because the thread is joined first.
  std::thread([] { appLogger().warning("from another thread"); }).join();

  EXPECT_EQ(capture.entries(),
            (QList<LogCapture::Entry>{
                {Channel::kLogger, LogLevel::kDebug, "first"},
                {Channel::kLogger, LogLevel::kWarning, "second"},
                {Channel::kDeveloperLog, LogLevel::kDebug, "dao insert clip: Clip(content: x)"},
                {Channel::kLogger, LogLevel::kError, "third\nwith a second line"},
                {Channel::kLogger, LogLevel::kWarning, "from another thread"},
            }));
  EXPECT_EQ(capture.lines(LogLevel::kWarning), (QStringList{"second", "from another thread"}));
  // lines() keeps to the logger channel: the developer line is also kDebug but does not appear
  // here.
  EXPECT_EQ(capture.lines(LogLevel::kDebug), QStringList{"first"});
  EXPECT_EQ(capture.developerLines(), QStringList{"dao insert clip: Clip(content: x)"});
}

TEST(LoggerTest, CapturesNestAndOnlyTheInnermostReceives) {
  LogCapture outer;
  appLogger().debug("to outer");
  {
    LogCapture inner;
    appLogger().debug("to inner");
    EXPECT_EQ(inner.lines(LogLevel::kDebug), QStringList{"to inner"});
  }
  appLogger().debug("to outer again");
  EXPECT_EQ(outer.lines(LogLevel::kDebug), (QStringList{"to outer", "to outer again"}));
}

// Texts in log lines: whole when short, else a prefix and the length, from
// a text or from its UTF-8 bytes alike.
TEST(LoggerTest, TextsForLogLinesAreCutToAPrefixAndTheLength) {
  struct Case {
    QString text;
    QString shown;
  };
  const QString hundred = QString(u'x').repeated(100);
  // The limit counts UTF-16 units, not bytes. 200 x's stay whole, while 201 are cut to 100 plus
  // the count. 150 é stay whole although they are 300 UTF-8 bytes. 150 surrogate pairs are 300
  // units, so they are cut to 100 units (50 pairs) with 300 reported.
  const std::vector<Case> cases = {
      {QString(), QString()},
      {QStringLiteral("short é 漢"), QStringLiteral("short é 漢")},
      {QString(u'x').repeated(200), QString(u'x').repeated(200)},
      {QString(u'x').repeated(201), hundred + QStringLiteral("… (201 characters)")},
      {QStringLiteral("é").repeated(150), QStringLiteral("é").repeated(150)},
      {QStringLiteral("漢").repeated(1'000'000),
       QStringLiteral("漢").repeated(100) + QStringLiteral("… (1000000 characters)")},
      {QStringLiteral("😀").repeated(150),
       QStringLiteral("😀").repeated(50) + QStringLiteral("… (300 characters)")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textForLog(c.text), c.shown);
    // The byte overload decodes UTF-8 first, so it gives the same result as the text overload.
    EXPECT_EQ(textForLog(QByteArrayView(c.text.toUtf8())), c.shown);
  }
}

TEST(LoggerTest, ErrorWithTraceIsTheErrorAndALineBreak) {
  EXPECT_EQ(errorWithTrace(std::make_exception_ptr(StateError("Unable to persist"))),
            "Bad state: Unable to persist\n");
  EXPECT_EQ(errorWithTrace(std::make_exception_ptr(std::runtime_error("boom"))), "boom\n");
}

// What the logger writes to standard error while `write` runs.
QString standardErrorOf(const std::function<void()>& write) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  // Flushing before the swap sends earlier buffered output to the real stderr. Flushing again
  // after write() puts the captured text in the file before fd 2 is restored.
  std::fflush(stderr);
  // dup keeps a copy of the original descriptor so dup2 can put it back, and the copy is closed
  // afterwards.
  const int saved = dup(STDERR_FILENO);
  dup2(file.handle(), STDERR_FILENO);
  write();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  file.seek(0);
  return QString::fromUtf8(file.readAll());
}

TEST(LoggerTest, WithoutACaptureLinesGoToStandardErrorOnlyInDevelopmentBuilds) {
  const QString written = standardErrorOf([] {
    appLogger().warning(QString::fromUtf8("w\xC3\xA9 line"));
    developerLog("dev line");
  });
#ifdef QUILLET_RELEASE_BUILD
  EXPECT_EQ(written, QString());
#else
  const QStringList lines = written.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << written.toStdString();
  EXPECT_TRUE(lines[0].contains(QRegularExpression(R"(^\d\d:\d\d:\d\d\.\d{3} \[WARNING\] )")))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8("w\xC3\xA9 line")));
  EXPECT_TRUE(lines[1].endsWith("[developer] dev line")) << lines[1].toStdString();
#endif
}

}  // namespace
}  // namespace quillet
