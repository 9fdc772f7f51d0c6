// Event streams of the emulated database: the frames a listener gets for
// each kind of write, keep-alives, and the ways a stream ends.
#include <QThread>

#include "tests/tools/cloud-emulator/emulator_fixture.h"
#include "tests/tools/cloud-emulator/event_stream_reader.h"

namespace quillet::test {
namespace {

class EventStreamTest : public EmulatorTest {
 protected:
  // Keep-alives an hour apart never come during these tests, so each next() yields the frame of a
  // write and not a keep-alive.
  EventStreamTest() : EmulatorTest(keepAliveOf(3600)) {}
  // Lets KeepAliveTest pick a shorter keep-alive interval.
  explicit EventStreamTest(CloudEmulator::Options options) : EmulatorTest(std::move(options)) {}
  static CloudEmulator::Options keepAliveOf(int seconds) {
    CloudEmulator::Options options;
    options.keepAliveSeconds = seconds;
    return options;
  }

  QString latest() const { return "users/" + ann.uid + "/latest"; }
  // A status other than 200 fails the test but returns only from this helper, so the caller goes
  // on.
  void write(const char* method, const QString& path, const QByteArray& body) {
    ASSERT_EQ(emulator.request(method, db(path, ann.idToken), body).status, 200)
        << path.toStdString();
  }
  // Compares parsed values rather than text, so the spacing of the data as sent does not matter.
  static void expectFrame(const EventStreamReader::Frame& frame, const char* event,
                          const char* data) {
    EXPECT_EQ(frame.event, event);
    EXPECT_EQ(frame.json(), parse(data)) << frame.data;
  }
};

TEST_F(EventStreamTest, FirstFrameHoldsTheWholeValue) {
  emulator.writeData(latest(), parse(R"({"a":{"t":1},"b":[1,2]})"));
  EventStreamReader reader(emulator, db(latest(), ann.idToken));
  EXPECT_EQ(reader.status(), 200);
  expectFrame(reader.next(), "put", R"({"path":"/","data":{"a":{"t":1},"b":[1,2]}})");

  // Listening to a node that does not exist still gives a first put, with null data.
  EventStreamReader empty(emulator, db(latest() + "/none", ann.idToken));
  expectFrame(empty.next(), "put", R"({"path":"/","data":null})");
}

TEST_F(EventStreamTest, EveryChangeBelowOrAboveTheListenedNodeIsReported) {
  emulator.writeData("users/" + ann.uid, parse(R"({"latest":{"a":1},"folders":{"f":1}})"));
  EventStreamReader reader(emulator, db(latest(), ann.idToken));
  expectFrame(reader.next(), "put", R"({"path":"/","data":{"a":1}})");

  // Paths in frames are relative to the listened node, and a DELETE arrives as a put of null.
  write("PUT", latest() + "/b", R"({"t":2})");
  expectFrame(reader.next(), "put", R"({"path":"/b","data":{"t":2}})");
  write("PUT", latest() + "/b/t", "3");
  expectFrame(reader.next(), "put", R"({"path":"/b/t","data":3})");
  write("PATCH", latest(), R"({"a":null,"c":"x"})");
  expectFrame(reader.next(), "patch", R"({"path":"/","data":{"a":null,"c":"x"}})");
  write("DELETE", latest() + "/c", {});
  expectFrame(reader.next(), "put", R"({"path":"/c","data":null})");

  // Writes that leave the node as it was send nothing: the next frame is
  // the one of the write after them.
  write("PUT", "users/" + ann.uid + "/folders/g", "2");
  write("PUT", latest() + "/b/t", "3");
  write("PATCH", "users/" + ann.uid, R"({"folders/h":3})");
  write("PUT", latest() + "/d", "4");
  expectFrame(reader.next(), "put", R"({"path":"/d","data":4})");

  // A write above the node that changes it: the whole new value.
  write("PUT", "users/" + ann.uid, R"({"latest":{"z":[true]},"folders":{}})");
  // The folders part of the write is not in the frame; only the value under latest is.
  expectFrame(reader.next(), "put", R"({"path":"/","data":{"z":[true]}})");
  // A PATCH above the node with a deeper key reaches it as a put.
  write("PATCH", "users/" + ann.uid, R"({"latest/y":"v","folders/i":1})");
  // Of the two patched keys only latest/y lies under the node, so the frame holds just that key,
  // as a put.
  expectFrame(reader.next(), "put", R"({"path":"/y","data":"v"})");
  // A control write is a write like any other.
  emulator.writeData(latest() + "/w", parse("5"));
  expectFrame(reader.next(), "put", R"({"path":"/w","data":5})");
}

TEST_F(EventStreamTest, ListenersOfOtherUsersAndPathsSeeOnlyTheirNodes) {
  EventStreamReader annReader(emulator, db(latest(), ann.idToken));
  // Bob listens to his whole user node, so his write to latest/b shows up at "/latest/b".
  EventStreamReader bobReader(emulator, db("users/" + bob.uid, bob.idToken));
  expectFrame(annReader.next(), "put", R"({"path":"/","data":null})");
  expectFrame(bobReader.next(), "put", R"({"path":"/","data":null})");
  write("PUT", latest() + "/a", "1");
  ASSERT_EQ(emulator.request("PUT", db("users/" + bob.uid + "/latest/b", bob.idToken), "2").status,
            200);
  expectFrame(annReader.next(), "put", R"({"path":"/a","data":1})");
  expectFrame(bobReader.next(), "put", R"({"path":"/latest/b","data":2})");
}

TEST_F(EventStreamTest, StreamsNeedARightToRead) {
  // Without a token, and with Bob's token on Ann's node, the stream is refused with 401.
  EventStreamReader anonymous(emulator, db(latest(), {}));
  EXPECT_EQ(anonymous.status(), 401);
  EventStreamReader foreign(emulator, db(latest(), bob.idToken));
  EXPECT_EQ(foreign.status(), 401);
}

TEST_F(EventStreamTest, RevokedTokenEndsTheStreamWithAuthRevoked) {
  EventStreamReader reader(emulator, db(latest(), ann.idToken));
  EventStreamReader other(emulator, db("users/" + bob.uid, bob.idToken));
  reader.next();
  other.next();
  // Revoking Ann's tokens sends auth_revoked with string data and then closes her stream cleanly,
  // while Bob's stream stays open.
  emulator.revokeTokens(ann.uid);
  EventStreamReader::Frame frame = reader.next();
  EXPECT_EQ(frame.event, "auth_revoked");
  EXPECT_TRUE(frame.json().isString());
  EXPECT_EQ(reader.ending(), EventStreamReader::Ending::Clean);
  // Bob's stream goes on.
  ASSERT_EQ(emulator.request("PUT", db("users/" + bob.uid + "/x", bob.idToken), "1").status, 200);
  expectFrame(other.next(), "put", R"({"path":"/x","data":1})");
}

TEST_F(EventStreamTest, ExpiringTokenEndsTheStreamWithAuthRevoked) {
  // The lifetime is set before Carol signs in so that her token expires after one second, and her
  // stream ends with no write at all.
  emulator.setTokenLifetime(1);
  CloudEmulator::Account carol = emulator.signInWithGoogle({"g-carol", "carol@example.org"});
  EventStreamReader reader(emulator, db("users/" + carol.uid, carol.idToken));
  expectFrame(reader.next(), "put", R"({"path":"/","data":null})");
  EXPECT_EQ(reader.next().event, "auth_revoked");
  EXPECT_EQ(reader.ending(), EventStreamReader::Ending::Clean);
  Reply late = emulator.request("GET", db("users/" + carol.uid, carol.idToken));
  EXPECT_EQ(late.status, 401);
  EXPECT_EQ(late.json()["error"].toString(), "Auth token is expired");
}

TEST_F(EventStreamTest, DeniedReadCancelsTheStream) {
  EventStreamReader below(emulator, db(latest() + "/a", ann.idToken));
  EventStreamReader above(emulator, db("users/" + ann.uid, ann.idToken));
  EventStreamReader beside(emulator, db("users/" + ann.uid + "/folders", ann.idToken));
  below.next();
  above.next();
  beside.next();
  // Listeners below and above the denied node get cancel with null data and a clean close; the
  // sibling under folders keeps its stream.
  emulator.denyAccess(latest());
  expectFrame(below.next(), "cancel", "null");
  expectFrame(above.next(), "cancel", "null");
  EXPECT_EQ(below.ending(), EventStreamReader::Ending::Clean);
  EXPECT_EQ(emulator.request("GET", db(latest(), ann.idToken)).status, 401);
  // The sibling is still readable and listened to.
  write("PUT", "users/" + ann.uid + "/folders/f", "1");
  expectFrame(beside.next(), "put", R"({"path":"/f","data":1})");
}

TEST_F(EventStreamTest, DroppedStreamsLoseTheirConnection) {
  EventStreamReader reader(emulator, db(latest(), ann.idToken));
  reader.next();
  // The connection is cut without a closing frame, so the reader's request fails and reports
  // Dropped.
  emulator.dropStreams();
  EXPECT_EQ(reader.ending(), EventStreamReader::Ending::Dropped);
  // A new stream works as before.
  EventStreamReader again(emulator, db(latest(), ann.idToken));
  expectFrame(again.next(), "put", R"({"path":"/","data":null})");
}

class KeepAliveTest : public EventStreamTest {
 protected:
  // Keep-alives once a second, so a quiet stream gets them within the test.
  KeepAliveTest() : EventStreamTest(keepAliveOf(1)) {}
};

TEST_F(KeepAliveTest, QuietStreamsGetKeepAliveFrames) {
  EventStreamReader reader(emulator, db(latest(), ann.idToken));
  // Skips the first put of the empty node.
  reader.next();
  expectFrame(reader.next(), "keep-alive", "null");
  expectFrame(reader.next(), "keep-alive", "null");
  write("PUT", latest() + "/a", "1");
  // Keep-alives may come before it, but the change does come.
  EventStreamReader::Frame frame = reader.next();
  while (frame.event == "keep-alive") frame = reader.next();
  expectFrame(frame, "put", R"({"path":"/a","data":1})");
}

}  // namespace
}  // namespace quillet::test
