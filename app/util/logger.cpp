#include "app/util/logger.h"

#include "core/errors.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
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
  // Whether capture() is set, read without the lock.
  static std::atomic<bool>& capturing() {
    static std::atomic<bool> instance{false};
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

bool Logger::isEnabled() {
#ifdef QUILLET_RELEASE_BUILD
  return LogSink::capturing().load(std::memory_order_relaxed);
#else
  return true;
#endif
}

namespace {
constexpr qsizetype kWholeUpTo = 200;
constexpr qsizetype kShown = 100;

QString cutText(QString shown, qsizetype length) {
  return shown + QStringLiteral("… (%1 characters)").arg(length);
}
}  // namespace

QString textForLog(QStringView text) {
  if (text.size() <= kWholeUpTo) return text.toString();
  return cutText(text.first(kShown).toString(), text.size());
}

QString textForLog(QByteArrayView utf8) {
  if (utf8.size() <= kWholeUpTo) return QString::fromUtf8(utf8);
  // The length in UTF-16 units, as QString counts: every byte that starts a
  // sequence is one, a four-byte sequence two.
  qsizetype length = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++length;
    if (byte >= 0xF0) ++length;
  }
  if (length <= kWholeUpTo) return QString::fromUtf8(utf8);
  // A character takes at most 4 bytes: the prefix holds what is shown.
  QString shown = QString::fromUtf8(utf8.first(std::min(utf8.size(), 4 * kShown)));
  shown.truncate(kShown);
  return cutText(shown, length);
}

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
  LogSink::capturing().store(true, std::memory_order_relaxed);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(LogSink::mutex());
  // Captures are scoped, so the one going away is normally the innermost; if
  // not, unlink it wherever it is.
  LogCapture** link = &LogSink::capture();
  while (*link && *link != this) link = &(*link)->previous_;
  if (*link) *link = previous_;
  LogSink::capturing().store(LogSink::capture() != nullptr, std::memory_order_relaxed);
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
