// The control calls that tests use to bend the emulator: faults, stalls,
// reset and direct data access.
#include <QThread>

#include <thread>

#include "tests/tools/cloud-emulator/emulator_fixture.h"
#include "tests/tools/cloud-emulator/event_stream_reader.h"

namespace quillet::test {
namespace {

using Fault = CloudEmulator::Fault;

// Adds a node under ann's own branch and a separate httplib client for requests made on another
// thread.
class ControlTest : public EmulatorTest {
 protected:
  // The fault and stall patterns below, "/users/" and "/users/" + ann.uid, are meant to match
  // requests for this node.
  QString node() const { return "users/" + ann.uid + "/x"; }
  // A plain client of its own, for requests made off the test's thread.
  std::unique_ptr<httplib::Client> client() const {
    // Trusts the emulator's CA and verifies its certificate. Each call builds a new client, so the
    // writer thread owns its own.
    auto c = std::make_unique<httplib::Client>(emulator.baseUrl().toStdString());
    c->set_ca_cert_path(emulator.caFile().toStdString().c_str());
    c->enable_server_certificate_verification(true);
    return c;
  }
};

TEST_F(ControlTest, FaultReplacesTheNextMatchingReply) {
  // Stores 1 so the unfaulted reply is known.
  emulator.writeData(node(), QJsonValue(1));
  QString target = db(node(), ann.idToken);
  struct Case {
    Fault fault;
    int status;
    const char* contentType;
  };
  // Each fault in turn replaces one reply, and the next request is served normally.
  for (Case c : {Case{Fault::ServerError, 500, "application/json"},
                 Case{Fault::MalformedJson, 200, "application/json"},
                 Case{Fault::WrongContentType, 200, "text/html"}}) {
    emulator.injectFault("/users/" + ann.uid, c.fault);
    Reply faulty = emulator.request("GET", target);
    EXPECT_EQ(faulty.status, c.status);
    EXPECT_TRUE(faulty.contentType.startsWith(c.contentType)) << faulty.contentType.toStdString();
    // ServerError carries a JSON error body. The other two faults send bodies that do not parse as
    // JSON, so json() is undefined.
    if (c.fault == Fault::ServerError)
      EXPECT_FALSE(faulty.json()["error"].toString().isEmpty());
    else
      EXPECT_TRUE(faulty.json().isUndefined()) << faulty.body.toStdString();
    EXPECT_EQ(emulator.request("GET", target).json(), QJsonValue(1));  // only the next one
  }
  // Cut ends the connection without a reply, which emulator.request reports by throwing
  // runtime_error.
  emulator.injectFault("/users/", Fault::Cut);
  EXPECT_THROW(emulator.request("GET", target), std::runtime_error);
  // Cut is also used up by a single request.
  EXPECT_EQ(emulator.request("GET", target).json(), QJsonValue(1));
}

TEST_F(ControlTest, FaultCountsOnlyMatchingMethodsAndSkipsTheWrite) {
  QString target = db(node(), ann.idToken);
  // Count 2 and method PUT: a GET neither matches nor uses up the count, so exactly the next two
  // PUTs fail.
  emulator.injectFault("/users/", Fault::ServerError, 2, "PUT");
  EXPECT_EQ(emulator.request("GET", target).status, 200);
  EXPECT_EQ(emulator.request("PUT", target, "1").status, 500);
  EXPECT_EQ(emulator.request("PUT", target, "2").status, 500);
  // A faulted write is not applied: after two 500s the node is still empty.
  EXPECT_EQ(emulator.readData(node()), QJsonValue::Null);
  EXPECT_EQ(emulator.request("PUT", target, "3").status, 200);
  // The third PUT is past the count and is written.
  EXPECT_EQ(emulator.readData(node()), QJsonValue(3));
}

TEST_F(ControlTest, ScriptedReplyIsSentWordForWordToTheNextMatchingRequests) {
  // A large body checks that the scripted reply reaches the client whole, byte for byte.
  const QByteArray big(70000, 'x');
  // Scripts queue in call order: this one serves the next two POSTs, and the 503 serves the one
  // after them.
  emulator.scriptReply("/token", 200, big, "text/plain", 2, "POST");
  emulator.scriptReply("/token", 503, {}, "text/plain", 1, "POST");
  for (int i = 0; i < 2; ++i) {
    Reply reply = emulator.request("POST", "/token", "code=x");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, big);
    EXPECT_TRUE(reply.contentType.startsWith("text/plain"));
  }
  EXPECT_EQ(emulator.request("POST", "/token", "code=x").status, 503);
  // Then the endpoint's own answer again.
  EXPECT_EQ(emulator.request("POST", "/token", "code=x").json()["error"].toString(),
            "invalid_request");
  // A reply script with a status of 42 is refused with 400.
  EXPECT_EQ(emulator.request("POST", "/__emulator/reply", R"({"status":42})").status, 400);
}

// An injected ServerError takes the shape of the faulted service: storage nests error.code, the
// identity toolkit gives an error.message starting with INTERNAL_ERROR, and the token endpoint
// gives a flat error string.
TEST_F(ControlTest, ServerErrorsHaveTheShapeOfTheirService) {
  emulator.injectFault("/v0/", Fault::ServerError);
  Reply storage = emulator.request("GET", "/v0/b/" + emulator.storageBucket() + "/o/x");
  EXPECT_EQ(storage.json()["error"]["code"].toInt(), 500);
  emulator.injectFault("/identitytoolkit.googleapis.com/", Fault::ServerError);
  Reply auth =
      emulator.request("POST", "/identitytoolkit.googleapis.com/v1/accounts:lookup?key=x", "{}");
  EXPECT_TRUE(auth.json()["error"]["message"].toString().startsWith("INTERNAL_ERROR"));
  emulator.injectFault("/token", Fault::ServerError);
  Reply token = emulator.request("POST", "/token", "grant_type=authorization_code",
                                 {{"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(token.status, 500);
  EXPECT_EQ(token.json()["error"].toString(), "internal_failure");
}

TEST_F(ControlTest, StreamFaults) {
  QString target = db(node(), ann.idToken);
  // Limited to one GET, the request that opens the event stream.
  emulator.injectFault("/users/", Fault::Cut, 1, "GET");
  {
    // Each reader lives only in its block, so its stream is closed before the next fault is set.
    EventStreamReader cut(emulator, target);
    EXPECT_EQ(cut.next().event, "put");  // the first frame comes, then the connection drops
    EXPECT_EQ(cut.ending(), EventStreamReader::Ending::Dropped);
  }
  emulator.injectFault("/users/", Fault::MalformedJson);
  {
    EventStreamReader malformed(emulator, target);
    // MalformedJson still sends a put frame, but its data does not parse.
    EventStreamReader::Frame frame = malformed.next();
    EXPECT_EQ(frame.event, "put");
    EXPECT_TRUE(frame.json().isUndefined()) << frame.data;
  }
  emulator.injectFault("/users/", Fault::ServerError);
  {
    EventStreamReader failed(emulator, target);
    // ServerError fails the stream before any frame, with status 500.
    EXPECT_EQ(failed.status(), 500);
  }
  EventStreamReader fine(emulator, target);
  // With the faults used up, a normal stream begins with a put at path "/".
  EXPECT_EQ(fine.next().json()["path"].toString(), "/");
}

TEST_F(ControlTest, StalledRequestWaitsForTheRelease) {
  QString target = db(node(), ann.idToken);
  // Holds only PUTs on ann's branch; the GET below still goes through.
  emulator.stall("/users/" + ann.uid, "PUT");
  auto stalledClient = client();
  int status = 0;
  // The PUT runs on its own thread because it blocks until released. -1 records a transport
  // failure.
  std::thread writer([&] {
    auto result = stalledClient->Put(target.toStdString().c_str(), "\"late\"", "application/json");
    status = result ? result->status : -1;
  });
  // Wait until the request is held; other requests go on meanwhile.
  for (int i = 0; i < 1200 && emulator.stalledRequests() == 0; ++i) QThread::msleep(50);
  ASSERT_EQ(emulator.stalledRequests(), 1);
  EXPECT_EQ(emulator.request("GET", target).status, 200);
  // The held write has not been applied yet.
  EXPECT_EQ(emulator.readData(node()), QJsonValue::Null);
  emulator.releaseStalls();
  // join waits for the writer's reply, so status is read only after the thread has set it.
  writer.join();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(emulator.readData(node()), QJsonValue("late"));
  EXPECT_EQ(emulator.stalledRequests(), 0);
  // After releaseStalls, a new PUT is not held.
  EXPECT_EQ(emulator.request("PUT", target, "1").status, 200);  // the stall is over
}

TEST_F(ControlTest, ResetForgetsEverything) {
  emulator.writeData(node(), QJsonValue(1));
  // The stream is opened and its first frame read, so it is live when reset runs.
  EventStreamReader reader(emulator, db(node(), ann.idToken));
  reader.next();
  emulator.injectFault("/users/", Fault::ServerError);
  emulator.reset();
  // reset drops open streams as well as data, faults and accounts.
  EXPECT_EQ(reader.ending(), EventStreamReader::Ending::Dropped);
  EXPECT_EQ(emulator.readData("users"), QJsonValue::Null);
  Reply old = emulator.request("GET", db(node(), ann.idToken));
  EXPECT_EQ(old.status, 401);  // the account is gone (and so is the fault)
  EXPECT_EQ(old.json()["error"].toString(), "Auth token's user does not exist");
  // Signing in again with the same Google sub creates a new uid, because the old account was
  // forgotten.
  CloudEmulator::Account fresh = emulator.signInWithGoogle({"g-ann"});
  EXPECT_NE(fresh.uid, ann.uid);
}

TEST_F(ControlTest, BadControlCallsAreRefused) {
  // The C++ helpers throw runtime_error on bad arguments: a zero token lifetime, an unknown user,
  // an unknown client and a key containing ".". Raw POSTs to the control endpoints get 400
  // instead.
  EXPECT_THROW(emulator.setTokenLifetime(0), std::runtime_error);
  EXPECT_THROW(emulator.revokeTokens("nobody"), std::runtime_error);
  EXPECT_THROW(
      emulator.mintAuthorizationCode({"g-x"}, "http://127.0.0.1/cb", "c", "unknown-client"),
      std::runtime_error);
  EXPECT_THROW(emulator.writeData("users/a.b", QJsonValue(1)), std::runtime_error);
  EXPECT_EQ(emulator.request("POST", "/__emulator/fault", R"({"fault":"nonsense"})").status, 400);
  EXPECT_EQ(emulator.request("POST", "/__emulator/stall", "[1]").status, 400);
}

}  // namespace
}  // namespace quillet::test
