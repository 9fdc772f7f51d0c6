// The app-wide logger and the developer log.
//
// Logger::instance() is the one logger of the process, made at its first use.
// It has three levels, each taking one line of text (a line may itself hold
// line breaks, as the error lines with a trace do). In a development build
// every line goes to standard error, pretty-printed with its time and level;
// in the release build (QUILLET_RELEASE_BUILD) the logger writes nothing to any
// console, file or channel. No behaviour of the app depends on a log line.
//
// developerLog() takes the diagnostics meant for whoever develops the app (the
// stores' and the cloud observers' record dumps); it follows the same rule: on
// standard error in a development build, nowhere in the release build.
//
// Tests see the lines through a LogCapture, in either build.
//
// A line whose text costs something to build (a clip, a node's value) is
// given as a function that builds it; the function runs only when the line
// is written or captured, so the release build builds no such text at all:
//   appLogger().debug([&]() -> QString { return "onChildAdded: " + clip.toString(); });
// Texts of any size are put into lines through textForLog(), which cuts them.
//
// All of this may be called from any thread.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <exception>
#include <type_traits>

namespace quillet {

enum class LogLevel { kDebug, kWarning, kError };

// A function that builds a log line. It must give a QString itself: with
// QStringBuilder a lambda that returns "a + b" would give an expression that
// refers to its own dead temporaries.
template <typename F>
concept LineMaker = std::is_same_v<std::invoke_result_t<F&>, QString>;

class Logger {
 public:
  static Logger& instance();

  // True when lines go anywhere: in a development build, or while a
  // LogCapture exists.
  static bool isEnabled();

  void debug(const QString& line) { write(LogLevel::kDebug, line); }
  void warning(const QString& line) { write(LogLevel::kWarning, line); }
  void error(const QString& line) { write(LogLevel::kError, line); }
  void debug(LineMaker auto&& makeLine) { writeBuilt(LogLevel::kDebug, makeLine); }
  void warning(LineMaker auto&& makeLine) { writeBuilt(LogLevel::kWarning, makeLine); }
  void error(LineMaker auto&& makeLine) { writeBuilt(LogLevel::kError, makeLine); }

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

 private:
  Logger() = default;
  void write(LogLevel level, const QString& line);
  void writeBuilt(LogLevel level, LineMaker auto& makeLine) {
    if (isEnabled()) write(level, makeLine());
  }
};

// Shorthand for Logger::instance().
inline Logger& appLogger() {
  return Logger::instance();
}

// One line for the developer log.
void developerLog(const QString& line);
void developerLog(LineMaker auto&& makeLine) {
  if (Logger::isEnabled()) developerLog(makeLine());
}

// A text as a log line shows it: whole up to 200 characters, else its first
// 100 characters, "…" and its length ("… (104857600 characters)"). Of UTF-8
// bytes no more is decoded than the part shown.
QString textForLog(QStringView text);
QString textForLog(QByteArrayView utf8);

// The text of a failure for an error line that asks for its trace:
// describeError(error) and a line break. There is no trace to follow it: C++
// exceptions carry none, and the stack has been unwound by the time a failure
// is caught, so the platform has nothing to give. The line break stays, so
// that the line keeps its shape where a trace would follow.
QString errorWithTrace(std::exception_ptr error);

// While a LogCapture exists, every line of the logger and of the developer log
// is recorded in it instead of being written out (in both builds). Captures
// nest: the latest one receives the lines until it is destroyed.
class LogCapture {
 public:
  enum class Channel { kLogger, kDeveloperLog };
  struct Entry {
    Channel channel;
    LogLevel level;  // kDebug for the developer log
    QString line;
    bool operator==(const Entry&) const = default;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line so far, in the order written.
  QList<Entry> entries() const;
  // The logger's lines of one level, in order.
  QStringList lines(LogLevel level) const;
  // The developer log's lines, in order.
  QStringList developerLines() const;

 private:
  friend struct LogSink;
  LogCapture* previous_ = nullptr;
  QList<Entry> entries_;  // guarded by the sink's mutex
};

}  // namespace quillet
