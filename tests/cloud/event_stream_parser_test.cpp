#include "cloud/event_stream_parser.h"

#include <QCborMap>

#include <gtest/gtest.h>

#include "core/errors.h"

namespace quillet::cloud {
namespace {

std::vector<ServerSentEvent> feedInPieces(const QByteArray& bytes, qsizetype piece) {
  EventStreamParser parser;
  std::vector<ServerSentEvent> events;
  for (qsizetype i = 0; i < bytes.size(); i += piece) parser.feed(bytes.mid(i, piece), events);
  return events;
}

TEST(EventStreamParserTest, SplitsEventsWhateverPiecesTheBytesArriveIn) {
  const QByteArray stream =
      "event: put\ndata: {\"path\":\"/\",\"data\":{\"a\":1}}\n\n"
      ": a comment\r\n"
      "event: keep-alive\r\ndata: null\r\n\r\n"
      "event:patch\rdata:{\"path\":\"/a\",\r\n"
      "data: \"data\":{}}\r\rid: 7\nretry: 10\n\n"
      "data: no type\n\n"
      "event: cut\ndata: never finished";
  for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), stream.size()}) {
    const auto events = feedInPieces(stream, piece);
    ASSERT_EQ(events.size(), 4u) << piece;
    EXPECT_EQ(events[0].type, "put");
    EXPECT_EQ(events[0].data, R"({"path":"/","data":{"a":1}})");
    EXPECT_EQ(events[1].type, "keep-alive");
    EXPECT_EQ(events[1].data, "null");
    EXPECT_EQ(events[2].type, "patch");
    EXPECT_EQ(events[2].data, "{\"path\":\"/a\",\n\"data\":{}}");
    EXPECT_EQ(events[3].type, "message");
    EXPECT_EQ(events[3].data, "no type");
  }
}

TEST(EventStreamParserTest, AnEventWithoutDataIsNotDispatched) {
  const auto events = feedInPieces("event: put\n\nevent: keep-alive\ndata:\n\n", 3);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "keep-alive");
  EXPECT_EQ(events[0].data, "");
}

TEST(EventStreamParserTest, ReadsTheDatabaseEvents) {
  const auto put = parseDatabaseEvent({"put", R"({"path":"/users/u1","data":{"x":1}})"});
  EXPECT_EQ(put.kind, DatabaseEvent::Kind::Put);
  EXPECT_EQ(put.path, (QStringList{"users", "u1"}));
  EXPECT_EQ(put.data.toMap().value(QStringLiteral("x")), QCborValue(1));

  const auto patch = parseDatabaseEvent({"patch", R"({"path":"/","data":{"a":null}})"});
  EXPECT_EQ(patch.kind, DatabaseEvent::Kind::Patch);
  EXPECT_TRUE(patch.path.isEmpty());

  EXPECT_EQ(parseDatabaseEvent({"keep-alive", "null"}).kind, DatabaseEvent::Kind::KeepAlive);
  EXPECT_EQ(parseDatabaseEvent({"cancel", "null"}).kind, DatabaseEvent::Kind::Cancel);
  const auto revoked = parseDatabaseEvent({"auth_revoked", R"("credential is no longer valid")"});
  EXPECT_EQ(revoked.kind, DatabaseEvent::Kind::AuthRevoked);
  EXPECT_EQ(revoked.data.toString(), QStringLiteral("credential is no longer valid"));
  EXPECT_EQ(parseDatabaseEvent({"auth_revoked", "not json"}).data.toString(), "not json");
  EXPECT_EQ(parseDatabaseEvent({"rules_debug", "{"}).kind, DatabaseEvent::Kind::Other);
}

TEST(EventStreamParserTest, RefusesPutsAndPatchesOfTheWrongShape) {
  const ServerSentEvent bad[] = {
      {"put", "{"},
      {"put", "[1]"},
      {"put", R"({"data":1})"},
      {"put", R"({"path":1,"data":1})"},
      {"put", R"({"path":"/"})"},
      {"patch", R"({"path":"/","data":5})"},
  };
  for (const auto& event : bad)
    EXPECT_THROW(parseDatabaseEvent(event), quillet::FormatError) << event.data.constData();
}

}  // namespace
}  // namespace quillet::cloud
