#include "app/util/logger.h"

#include "core/errors.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace quillet {

// Where the lines go: the innermost capture, else the console.
struct LogSink {
  static std::mutex& mutex() {
    static std::mutex instance;
    return instance;
  }
  static LogCapture*& capture() {
    static LogCapture* instance = nullptr;
    return instance;
  }

  static void write(LogCapture::Channel channel, LogLevel level, const QString& line) {
    std::lock_guard lock(mutex());
    if (LogCapture* current = capture()) {
      current->entries_.append({channel, level, line});
      return;
    }
#ifdef QUILLET_RELEASE_BUILD
    // The release build writes no log line anywhere.
#else
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    const QString text = time + QLatin1Char(' ') + label(channel, level) + QLatin1Char(' ') + line +
                         QLatin1Char('\n');
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
#endif
  }

  static QString label(LogCapture::Channel channel, LogLevel level) {
    if (channel == LogCapture::Channel::kDeveloperLog) return QStringLiteral("[developer]");
    switch (level) {
      case LogLevel::kDebug:
        return QStringLiteral("[DEBUG]  ");
      case LogLevel::kWarning:
        return QStringLiteral("[WARNING]");
      case LogLevel::kError:
        return QStringLiteral("[ERROR]  ");
    }
    return {};
  }
};

Logger& Logger::instance() {
  static Logger logger;
  return logger;
}

void Logger::write(LogLevel level, const QString& line) {
  LogSink::write(LogCapture::Channel::kLogger, level, line);
}

void developerLog(const QString& line) {
  LogSink::write(LogCapture::Channel::kDeveloperLog, LogLevel::kDebug, line);
}

QString errorWithTrace(std::exception_ptr error) {
  return describeError(error) + QLatin1Char('\n');
}

LogCapture::LogCapture() {
  std::lock_guard lock(LogSink::mutex());
  previous_ = LogSink::capture();
  LogSink::capture() = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(LogSink::mutex());
  // Captures are scoped, so the one going away is normally the innermost; if
  // not, unlink it wherever it is.
  LogCapture** link = &LogSink::capture();
  while (*link && *link != this) link = &(*link)->previous_;
  if (*link) *link = previous_;
}

QList<LogCapture::Entry> LogCapture::entries() const {
  std::lock_guard lock(LogSink::mutex());
  return entries_;
}

QStringList LogCapture::lines(LogLevel level) const {
  QStringList result;
  for (const Entry& entry : entries())
    if (entry.channel == Channel::kLogger && entry.level == level) result.append(entry.line);
  return result;
}

QStringList LogCapture::developerLines() const {
  QStringList result;
  for (const Entry& entry : entries())
    if (entry.channel == Channel::kDeveloperLog) result.append(entry.line);
  return result;
}

}  // namespace quillet
