/*
 * Turns a byte stream of server-sent events into complete events, and those into database events.
 * feed() splits lines on LF, CR or CRLF, even when a CRLF straddles two chunks. A line wholly
 * inside one chunk is handled as a view without copying, while a line split across chunks gathers
 * in pending_. processLine() collects the type and data lines and emits an event at each blank
 * line. parseDatabaseEvent() then checks the JSON of put and patch events.
 */
#include "cloud/event_stream_parser.h"

#include <QCborMap>

#include <utility>

#include "cloud/json.h"
#include "core/errors.h"

namespace quillet::cloud {

void EventStreamParser::feed(QByteArrayView bytes, std::vector<ServerSentEvent>& events) {
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  // The LF here may finish a CR that ended the previous chunk; consuming it keeps a false empty
  // line, which would dispatch the event early, from appearing.
  if (skipLineFeed_ && n > 0) {
    if (bytes[0] == '\n') i = 1;
    skipLineFeed_ = false;
  }
  while (i < n) {
    qsizetype j = i;
    while (j < n && bytes[j] != '\n' && bytes[j] != '\r') ++j;
    if (j == n) {
      pending_.append(bytes.sliced(i));
      // The limit counts the partial line together with the data already gathered, so a line that
      // never ends fails once it passes the limit instead of growing without bound.
      if (pending_.size() + data_.size() > kMaxEventBytes)
        throw quillet::FormatError(QStringLiteral("An event of the stream is too large"));
      return;
    }
    if (pending_.isEmpty()) {
      processLine(bytes.sliced(i, j - i), events);
    } else {
      pending_.append(bytes.sliced(i, j - i));
      processPendingLine(events);
    }
    // For "\r\n" both bytes are consumed here; a CR that is the chunk's last byte leaves the LF
    // check to the next feed.
    if (bytes[j] == '\r') {
      if (j + 1 < n) {
        if (bytes[j + 1] == '\n') ++j;
      } else {
        skipLineFeed_ = true;
      }
    }
    i = j + 1;
  }
}

void EventStreamParser::processPendingLine(std::vector<ServerSentEvent>& events) {
  // The first data line of an event, which is where a large value comes,
  // becomes the event's data as it is, without a copy.
  if (!hasData_ && pending_.startsWith("data:")) {
    // One optional space after the colon is dropped, as processLine() does for any value.
    pending_.remove(0, pending_.startsWith("data: ") ? 6 : 5);
    data_ = std::exchange(pending_, QByteArray());
    hasData_ = true;
    return;
  }
  processLine(pending_, events);
  pending_.clear();
}

void EventStreamParser::processLine(QByteArrayView line, std::vector<ServerSentEvent>& events) {
  if (line.isEmpty()) {
    // A blank line dispatches the event. An event with an "event:" line but no data is dropped,
    // and the type is reset either way.
    if (hasData_) events.push_back({type_.isEmpty() ? QByteArray("message") : type_, data_});
    type_.clear();
    data_.clear();
    hasData_ = false;
    return;
  }
  if (line[0] == ':') return;  // a comment
  const qsizetype colon = line.indexOf(':');
  const QByteArrayView field = colon < 0 ? line : line.first(colon);
  // A line without a colon is a field name with an empty value.
  QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
  if (!value.isEmpty() && value[0] == ' ') value = value.sliced(1);
  if (field == "event") {
    type_ = value.toByteArray();
  } else if (field == "data") {
    if (hasData_) data_.append('\n');
    data_.append(value);
    hasData_ = true;
    if (data_.size() > kMaxEventBytes)
      throw quillet::FormatError(QStringLiteral("An event of the stream is too large"));
  }
  // "id", "retry" and unknown fields mean nothing to the database stream.
}

QStringList splitPath(const QString& path) {
  return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

DatabaseEvent parseDatabaseEvent(ServerSentEvent event) {
  DatabaseEvent result;
  if (event.type == "put" || event.type == "patch") {
    result.kind = event.type == "put" ? DatabaseEvent::Kind::Put : DatabaseEvent::Kind::Patch;
    // The moved bytes are parsed in place and may be written over, so event.data is not read after
    // this; the error messages use only event.type.
    const QCborValue body = parseJsonInPlace(std::move(event.data));
    if (!body.isMap())
      throw quillet::FormatError(
          QStringLiteral("A %1 event without an object").arg(QString::fromLatin1(event.type)));
    const QCborMap map = body.toMap();
    const QCborValue path = map.value(QStringLiteral("path"));
    if (!path.isString())
      throw quillet::FormatError(
          QStringLiteral("A %1 event without a path").arg(QString::fromLatin1(event.type)));
    if (!map.contains(QStringLiteral("data")))
      throw quillet::FormatError(
          QStringLiteral("A %1 event without data").arg(QString::fromLatin1(event.type)));
    result.path = splitPath(path.toString());
    result.data = map.value(QStringLiteral("data"));
    if (result.kind == DatabaseEvent::Kind::Patch && !result.data.isMap())
      throw quillet::FormatError(QStringLiteral("A patch event whose data is not an object"));
    return result;
  }
  if (event.type == "keep-alive") {
    result.kind = DatabaseEvent::Kind::KeepAlive;
  } else if (event.type == "cancel") {
    result.kind = DatabaseEvent::Kind::Cancel;
  } else if (event.type == "auth_revoked") {
    result.kind = DatabaseEvent::Kind::AuthRevoked;
  } else {
    return result;  // rules_debug and whatever comes later: not ours
  }
  // The reason is a JSON text or null; an unreadable one is only a reason.
  try {
    // Parsed without the in-place variant, so the raw bytes stay intact for the fallback below.
    result.data = parseJson(event.data);
  } catch (const quillet::FormatError&) {
    result.data = QString::fromUtf8(event.data);
  }
  return result;
}

}  // namespace quillet::cloud
