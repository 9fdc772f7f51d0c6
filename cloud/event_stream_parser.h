// The server-sent-events framing of the database's streaming REST reply
// ("event: put\ndata: {...}\n\n"), and the meaning of its events.
//
// EventStreamParser is fed the reply's bytes as they arrive, in pieces of
// any size, and hands out each complete event. It scans every byte once, so
// a large first event (the whole node) that arrives in thousands of pieces
// costs no more than one that arrives whole.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCborValue>
#include <QString>
#include <QStringList>

#include <vector>

namespace quillet::cloud {

struct ServerSentEvent {
  QByteArray type;  // "message" when the event names none
  QByteArray data;  // the data lines joined with "\n"
};

class EventStreamParser {
 public:
  // An event larger than this fails the stream rather than the memory.
  static constexpr qsizetype kMaxEventBytes = 512 * 1024 * 1024;

  // Consumes the bytes; complete events are appended to `events`. Throws
  // quillet::FormatError when an event exceeds kMaxEventBytes.
  void feed(QByteArrayView bytes, std::vector<ServerSentEvent>& events);

 private:
  void processLine(QByteArrayView line, std::vector<ServerSentEvent>& events);
  void processPendingLine(std::vector<ServerSentEvent>& events);

  QByteArray pending_;         // an incomplete line
  bool skipLineFeed_ = false;  // a "\r" ended the last line; a "\n" right after belongs to it
  QByteArray type_;
  QByteArray data_;
  bool hasData_ = false;
};

// One event of a database stream, with its data checked.
struct DatabaseEvent {
  enum class Kind { Put, Patch, KeepAlive, Cancel, AuthRevoked, Other };
  Kind kind = Kind::Other;
  QStringList path;  // put/patch: segments below the listened location
  QCborValue data;   // put/patch: the value; cancel/auth_revoked: the reason, if any
};

// Reads a put or patch event's {"path": ..., "data": ...}. Throws
// quillet::FormatError when the data is not such an object (or, for a patch,
// when "data" is not a map). An event handed over with std::move is read in
// place and its bytes are freed before the value is made.
DatabaseEvent parseDatabaseEvent(ServerSentEvent event);

// Splits "/a/b" into {"a", "b"}; "/" and "" give no segments.
QStringList splitPath(const QString& path);

}  // namespace quillet::cloud
