// The realtime database of the kit against the local emulator.
#include <QCborMap>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cloud/json.h"
#include "tests/cloud/kit_fixture.h"
#include "tests/cloud/private_keyring.h"

namespace quillet::cloud::test {
namespace {

using Fault = quillet::test::CloudEmulator::Fault;

QCborValue json(const char* text) {
  return parseJson(text);
}

QJsonValue jsonValue(const char* text) {
  return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

class DatabaseTest : public KitTest {
 protected:
  void SetUp() override {
    startKit();
    uid_ = signIn(QStringLiteral("g-db")).uid;
    base_ = QStringLiteral("users/") + uid_;
  }
  DatabaseReference mine(const QString& path) { return ref(base_ + QLatin1Char('/') + path); }
  QString server(const QString& path) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{emulator_->readData(base_ + QLatin1Char('/') + path)})
            .toJson(QJsonDocument::Compact));
  }

  QString uid_;
  QString base_;
};

TEST_F(DatabaseTest, SetsGetsAndRemovesKeepingIntegersAndKeyOrder) {
  const QCborValue clip =
      json(R"({"timestamp":1765712345123,"content":"é \"x\"","b":true,"a":0.25})");
  quillet::waitFor(mine("latest/k1").set(clip));
  const DataSnapshot read = quillet::waitFor(mine("latest/k1").get());
  EXPECT_EQ(read.key(), "k1");
  EXPECT_TRUE(read.exists());
  EXPECT_EQ(read.value()[QStringLiteral("timestamp")], QCborValue(qint64(1765712345123)));
  EXPECT_EQ(server("latest/k1/timestamp"), "[1765712345123]");
  quillet::waitFor(mine("latest/k1").remove());
  EXPECT_FALSE(quillet::waitFor(mine("latest/k1").get()).exists());
  EXPECT_FALSE(quillet::waitFor(mine("nothing/here").get()).exists());
}

TEST_F(DatabaseTest, AnotherUsersBranchIsRefused) {
  EXPECT_EQ(failureCode(ref(QStringLiteral("users/someone-else/latest")).get()),
            "permission-denied");
  EXPECT_EQ(failureCode(ref(QStringLiteral("users/someone-else/latest/k")).set(QCborValue(1))),
            "permission-denied");
  app()->auth().signOut();
  EXPECT_EQ(failureCode(mine("latest").get()), "permission-denied");
}

TEST_F(DatabaseTest, ListenersHearExistingChildrenInOrderThenEveryChange) {
  emulator_->writeData(base_ + QStringLiteral("/latest"),
                       jsonValue(R"({"c":{"timestamp":30},"a":{"timestamp":20},"b":{"timestamp":20},
                                      "z":{"note":"no timestamp"}})"));
  EventLog added, changed, removed, unordered;
  added.listen(mine("latest").orderByChild(QStringLiteral("timestamp")).onChildAdded());
  changed.listen(mine("latest").orderByChild(QStringLiteral("timestamp")).onChildChanged());
  removed.listen(mine("latest").onChildRemoved());
  ASSERT_TRUE(added.waitForCount(4));
  EXPECT_EQ(added.keys(), (QStringList{"z", "a", "b", "c"}));

  // A listener that joins the open stream hears everything there is, too.
  unordered.listen(mine("latest").onChildAdded());
  ASSERT_TRUE(unordered.waitForCount(4));
  EXPECT_EQ(unordered.keys(), (QStringList{"a", "b", "c", "z"}));

  quillet::waitFor(mine("latest/d").set(json(R"({"timestamp":5})")));
  quillet::waitFor(mine("latest/a/timestamp").set(QCborValue(21)));
  quillet::waitFor(mine("latest/b").remove());
  ASSERT_TRUE(removed.waitForCount(1));
  ASSERT_TRUE(changed.waitForCount(1));
  ASSERT_TRUE(added.waitForCount(5));
  EXPECT_EQ(added.lines().last(), R"(d={"timestamp":5})");
  EXPECT_EQ(changed.lines(), QStringList{R"(a={"timestamp":21})"});
  EXPECT_EQ(removed.lines(), QStringList{R"(b={"timestamp":20})"});
  EXPECT_TRUE(added.errors.isEmpty());

  // A cancelled listener hears nothing more; the others go on.
  unordered.subscription.cancel();
  quillet::waitFor(mine("latest/e").set(json(R"({"timestamp":6})")));
  ASSERT_TRUE(added.waitForCount(6));
  EXPECT_EQ(unordered.events.size(), 5u);
}

TEST_F(DatabaseTest, ListenersOfOneLocationShareOneStream) {
  emulator_->stall(QStringLiteral("/") + base_ + QLatin1Char('/'), QStringLiteral("GET"));
  EventLog added, changed, removed, folders;
  added.listen(mine("latest").orderByChild(QStringLiteral("timestamp")).onChildAdded());
  changed.listen(mine("latest").orderByChild(QStringLiteral("timestamp")).onChildChanged());
  removed.listen(mine("latest").onChildRemoved());
  folders.listen(mine("folders").onChildAdded());
  ASSERT_TRUE(quillet::waitUntil([&] { return emulator_->stalledRequests() >= 2; }));
  // A write's round trip lets any further stream request arrive too.
  quillet::waitFor(mine("latest/a").set(json(R"({"timestamp":1})")));
  EXPECT_EQ(emulator_->stalledRequests(), 2);  // one for latest, one for folders
  emulator_->releaseStalls();
  ASSERT_TRUE(added.waitForCount(1));
  quillet::waitFor(mine("latest/a/timestamp").set(QCborValue(2)));
  quillet::waitFor(mine("latest/a").remove());
  ASSERT_TRUE(removed.waitForCount(1));
  EXPECT_EQ(changed.lines(), QStringList{R"(a={"timestamp":2})"});
  EXPECT_TRUE(folders.events.empty());
}

TEST_F(DatabaseTest, ADroppedStreamReportsExactlyWhatChangedMeanwhile) {
  emulator_->writeData(
      base_ + QStringLiteral("/folders"),
      jsonValue(R"({"1":{"name":"one"},"2":{"name":"two"},"3":{"name":"three"}})"));
  EventLog added, changed, removed;
  added.listen(mine("folders").onChildAdded());
  changed.listen(mine("folders").onChildChanged());
  removed.listen(mine("folders").onChildRemoved());
  ASSERT_TRUE(added.waitForCount(3));

  emulator_->dropStreams();
  emulator_->writeData(base_ + QStringLiteral("/folders/4"), jsonValue(R"({"name":"four"})"));
  emulator_->writeData(base_ + QStringLiteral("/folders/2/name"), jsonValue(R"("TWO")"));
  emulator_->writeData(base_ + QStringLiteral("/folders/3"), QJsonValue());
  ASSERT_TRUE(quillet::waitUntil([&] {
    return added.events.size() >= 4 && changed.events.size() >= 1 && removed.events.size() >= 1;
  }));
  // And the stream is open again: later changes arrive as ever.
  quillet::waitFor(mine("folders/5").set(json(R"({"name":"five"})")));
  ASSERT_TRUE(added.waitForCount(5));
  EXPECT_EQ(added.keys(), (QStringList{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(changed.lines(), QStringList{R"(2={"name":"TWO"})"});
  EXPECT_EQ(removed.lines(), QStringList{R"(3={"name":"three"})"});
  EXPECT_TRUE(added.errors.isEmpty());
}

TEST_F(DatabaseTest, ListenersCarryOnAcrossAServerRestart) {
  EventLog added, removed;
  added.listen(mine("latest").onChildAdded());
  removed.listen(mine("latest").onChildRemoved());
  quillet::waitFor(mine("latest/before").set(QCborValue(1)));
  ASSERT_TRUE(added.waitForCount(1));

  emulator_->stop();
  emulator_->restart();
  emulator_->writeData(base_ + QStringLiteral("/latest/after"), jsonValue("2"));
  emulator_->writeData(base_ + QStringLiteral("/latest/before"), QJsonValue());
  ASSERT_TRUE(added.waitForCount(2));
  ASSERT_TRUE(removed.waitForCount(1));
  EXPECT_EQ(added.keys(), (QStringList{"before", "after"}));
  EXPECT_EQ(removed.keys(), QStringList{"before"});
}

TEST_F(DatabaseTest, AnExpiringTokenMidListenIsRefreshedAndTheListenGoesOn) {
  stopKit();
  emulator_->setTokenLifetime(3);
  startKit();
  uid_ = signIn(QStringLiteral("g-short")).uid;
  const QDeadlineTimer tokenExpired(std::chrono::milliseconds(3500));
  base_ = QStringLiteral("users/") + uid_;
  EventLog added;
  added.listen(mine("latest").onChildAdded());
  quillet::waitFor(mine("latest/a").set(QCborValue(1)));
  ASSERT_TRUE(added.waitForCount(1));
  // Past the life of the token the stream was opened with, the server ends
  // the stream with auth_revoked; the kit refreshes the token and listens on.
  ASSERT_TRUE(quillet::waitUntil([&] { return tokenExpired.hasExpired(); }));
  emulator_->writeData(base_ + QStringLiteral("/latest/b"), jsonValue("2"));
  ASSERT_TRUE(added.waitForCount(2));
  EXPECT_EQ(added.keys(), (QStringList{"a", "b"}));
  EXPECT_TRUE(added.errors.isEmpty());
}

TEST_F(DatabaseTest, ACancelledStreamTellsItsListeners) {
  EventLog added;
  added.listen(mine("latest").onChildAdded());
  quillet::waitFor(mine("latest/a").set(QCborValue(1)));
  ASSERT_TRUE(added.waitForCount(1));
  emulator_->denyAccess(base_ + QStringLiteral("/latest"));
  ASSERT_TRUE(quillet::waitUntil([&] { return !added.errors.isEmpty(); }));
  EXPECT_EQ(added.errors, QStringList{"permission-denied"});
  // A listener that joins the closed stream hears why, too.
  EventLog late;
  late.listen(mine("latest").onChildRemoved());
  ASSERT_TRUE(quillet::waitUntil([&] { return !late.errors.isEmpty(); }));
  EXPECT_EQ(late.errors, QStringList{"permission-denied"});
}

TEST_F(DatabaseTest, ATransactionThatRacesAnotherWriterRunsItsHandlerAgain) {
  quillet::waitFor(mine("counter").set(QCborValue(1)));
  EventLog added, changed;
  added.listen(mine("").onChildAdded());
  changed.listen(mine("").onChildChanged());
  ASSERT_TRUE(added.waitForCount(1));  // the stream is open
  QList<QCborValue> shown;
  const TransactionResult result = quillet::waitFor(mine("counter").runTransaction(
      [&](const QCborValue& current) {
        shown << current;
        // Another device writes between our read and our write, once.
        if (shown.size() == 1)
          emulator_->writeData(base_ + QStringLiteral("/counter"), jsonValue("10"));
        return TransactionDecision::set(QCborValue(current.toInteger() + 1));
      },
      false));
  EXPECT_TRUE(result.committed);
  EXPECT_EQ(result.snapshot.value(), QCborValue(11));
  EXPECT_EQ(shown, (QList<QCborValue>{QCborValue(1), QCborValue(10)}));
  EXPECT_EQ(server("counter"), "[11]");
  // Listeners saw the racer's value and the committed one, never the
  // tentative 2.
  ASSERT_TRUE(
      quillet::waitUntil([&] { return changed.lines().contains(QStringLiteral("counter=11")); }));
  EXPECT_FALSE(changed.lines().contains(QStringLiteral("counter=2")));

  const TransactionResult aborted = quillet::waitFor(mine("counter").runTransaction(
      [](const QCborValue&) { return TransactionDecision::abort(); }));
  EXPECT_FALSE(aborted.committed);
  EXPECT_EQ(aborted.snapshot.value(), QCborValue(11));
  const TransactionResult created =
      quillet::waitFor(mine("fresh").runTransaction([](const QCborValue& current) {
        return current.isNull() ? TransactionDecision::set(QCborValue(QStringLiteral("made")))
                                : TransactionDecision::abort();
      }));
  EXPECT_TRUE(created.committed);
  EXPECT_EQ(server("fresh"), "[\"made\"]");
}

TEST_F(DatabaseTest, BadRepliesReachTheCallerAsErrors) {
  quillet::waitFor(mine("latest/a").set(QCborValue(1)));
  for (const auto& c : kBadReplies) {
    emulator_->injectFault(QStringLiteral("/") + base_, c.fault, 1, QStringLiteral("GET"));
    EXPECT_EQ(failureCode(mine("latest/a").get()), c.code);
  }
  EXPECT_EQ(quillet::waitFor(mine("latest/a").get()).value(), QCborValue(1));
}

TEST_F(DatabaseTest, ABadStreamIsReportedAndOpenedAgain) {
  quillet::waitFor(mine("latest/a").set(QCborValue(1)));
  EventLog added;
  // The first stream is cut after its first event; the next three are bad.
  for (Fault fault :
       {Fault::Cut, Fault::MalformedJson, Fault::WrongContentType, Fault::ServerError}) {
    emulator_->injectFault(QStringLiteral("/") + base_ + QStringLiteral("/latest"), fault, 1,
                           QStringLiteral("GET"));
  }
  added.listen(mine("latest").onChildAdded());
  ASSERT_TRUE(quillet::waitUntil([&] { return added.errors.size() >= 3; }));
  quillet::waitFor(mine("latest/b").set(QCborValue(2)));
  ASSERT_TRUE(added.waitForCount(2));
  // A cut is no error of the listener's; nothing is heard twice.
  EXPECT_EQ(added.errors, (QStringList{"invalid-response", "invalid-response", "unavailable"}));
  EXPECT_EQ(added.keys(), (QStringList{"a", "b"}));
}

TEST_F(DatabaseTest, QueuedWritesSurviveBadRepliesAndKeepTheirOrder) {
  stopKit();
  startKit(true);
  signIn(QStringLiteral("g-db"));
  for (Fault fault : {Fault::ServerError, Fault::MalformedJson, Fault::Cut})
    emulator_->injectFault(QStringLiteral("/") + base_, fault, 1, QStringLiteral("PUT"));
  quillet::Task<void> first = mine("queue/x").set(QCborValue(1));
  quillet::Task<void> second = mine("queue/x").set(QCborValue(2));
  quillet::waitFor(std::move(second), std::chrono::seconds(60));
  ASSERT_TRUE(first.isReady());
  first.result();
  EXPECT_EQ(server("queue/x"), "[2]");
  // A write the server refuses for good is dropped with its error.
  EXPECT_EQ(failureCode(ref(QStringLiteral("users/someone-else/x")).set(QCborValue(1))),
            "permission-denied");
  quillet::waitFor(mine("queue/y").set(QCborValue(3)));
}

TEST_F(DatabaseTest, WritesMadeOfflineAreSentInOrderAfterTheKitRestarts) {
  // The session is kept, as on a desktop: the restarted kit is signed in at
  // once and sends what was left.
  PrivateSessionBus bus(true);
  ASSERT_TRUE(bus.failure().isEmpty()) << bus.failure().toStdString();
  stopKit();
  startKit(true);
  signIn(QStringLiteral("g-db"));
  emulator_->stop();
  std::vector<quillet::Task<void>> writes;
  writes.push_back(mine("offline/a").set(QCborValue(1)));
  writes.push_back(mine("offline/b").set(json(R"({"z":1,"y":2})")));
  writes.push_back(mine("offline/a").remove());
  writes.push_back(mine("offline/c").set(QCborValue(1)));
  writes.push_back(mine("offline/c").set(QCborValue(2)));
  // The kit tries, fails and waits; then the program ends.
  quillet::waitUntil([] { return false; }, std::chrono::milliseconds(300));
  for (auto& write : writes) EXPECT_FALSE(write.isReady());
  stopKit();
  for (auto& write : writes) EXPECT_EQ(failureCode(std::move(write)), "cancelled");

  emulator_->restart();
  startKit(true);
  ASSERT_TRUE(quillet::waitUntil([&] {
    return server("offline") == R"([{"b":{"y":2,"z":1},"c":2}])";
  })) << server("offline").toStdString();
  // Once a write made now is through, the queue is empty (it keeps its
  // order): nothing is sent twice after another restart.
  quillet::waitFor(mine("marker").set(QCborValue(true)));
  stopKit();
  emulator_->writeData(base_ + QStringLiteral("/offline"), QJsonValue());
  startKit(true);
  quillet::waitFor(mine("offline/d").set(QCborValue(4)));
  EXPECT_EQ(server("offline"), R"([{"d":4}])");
}

}  // namespace
}  // namespace quillet::cloud::test
