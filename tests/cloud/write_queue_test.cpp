/*
 * Tests the queue that sends cloud writes to a server one at a time, and the SQLite store that
 * keeps unsent writes across program runs. A FakeServer provides the queue's sender and fails each
 * send as the test scripts it. The tests run the event loop through waitFor and waitUntil until
 * the writes they watch are done. Without a store, every failure goes back to its caller. With a
 * store attached, some failure codes are retried and hold back later writes, while others drop the
 * write. Writes already on disk are sent after those queued before the store came on and before
 * those queued after it.
 */
#include "cloud/write_queue.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "cloud/errors.h"
#include "core/awaitables.h"
#include "core/wait.h"

namespace quillet::cloud {
namespace {

using quillet::Task;

// A server stand-in: records what reaches it and fails as the test says.
struct FakeServer {
  QStringList received;  // "PUT a/b {json}" or "DELETE a/b"
  QStringList failures;  // codes to throw, one per send, "" for success
  // Counts every try, failed ones included, because it goes up before the scripted failure is
  // thrown.
  int sends = 0;

  WriteQueue::Sender sender() {
    // The lambda keeps a raw pointer to this server, so the server has to outlive the queue; each
    // test declares its server before its queue.
    return [this](const PendingWrite& write) { return send(this, write); };
  }

  // A static function is used instead of a capturing coroutine lambda, and the write is taken by
  // value, so the server pointer and a copy of the write live in the coroutine frame across the
  // suspension.
  static Task<void> send(FakeServer* server, PendingWrite write) {
    co_await quillet::delay(std::chrono::milliseconds(0));  // answers come later, as over a network
    ++server->sends;
    // Each send uses up one scripted code; once the list is empty, every send succeeds.
    const QString failure = server->failures.isEmpty() ? QString() : server->failures.takeFirst();
    // The three kinds of failure differ: the first two codes carry no HTTP status, "unavailable"
    // carries 503, and any other non-empty code carries 401.
    if (failure == QLatin1String("network-request-failed") ||
        failure == QLatin1String("invalid-response"))
      throw CloudError(failure, QStringLiteral("offline or garbled"));
    if (failure == QLatin1String("unavailable"))
      throw CloudError(failure, QStringLiteral("busy"), 503);
    if (!failure.isEmpty()) throw CloudError(failure, QStringLiteral("refused"), 401);
    // Only successful sends reach the record, so failed tries never show up in received.
    server->received << (write.remove ? QString(QStringLiteral("DELETE ") + write.path)
                                      : QString(QStringLiteral("PUT ") + write.path +
                                                QLatin1Char(' ') + QString::fromUtf8(write.json)));
  }
};

PendingWrite put(const char* path, const char* json) {
  // The fields are the id, the path, the remove flag and the json, in that order; the id stays 0
  // here, and the store's append returns one.
  return {0, QString::fromLatin1(path), false, json};
}
PendingWrite removal(const char* path) {
  return {0, QString::fromLatin1(path), true, {}};
}

// Gives the code of a CloudError, or an empty string when the task succeeded; the task must
// already be ready, and any other exception passes through.
QString errorCode(Task<void>& task) {
  try {
    task.result();
  } catch (const CloudError& error) {
    return error.code();
  }
  return {};
}

TEST(WriteStoreTest, KeepsWritesInOrderAcrossReopening) {
  QTemporaryDir dir;
  // The nested folders do not exist yet, so open has to create them.
  const QString file = dir.filePath(QStringLiteral("nested/folder/writes.sqlite"));
  {
    auto store = WriteStore::open(file);
    store->append(put("a", "1"));
    // The non-ASCII character checks that json bytes come back from the store unchanged.
    const qint64 second = store->append(put("b", R"({"x":"é"})"));
    store->append(removal("c"));
    // Erasing the middle write by its returned id leaves a and c, and they have to load in order
    // of ascending id.
    store->erase(second);
  }
  auto store = WriteStore::open(file);
  const auto writes = store->loadAll();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].path, "a");
  EXPECT_EQ(writes[0].json, "1");
  EXPECT_FALSE(writes[0].remove);
  EXPECT_EQ(writes[1].path, "c");
  EXPECT_TRUE(writes[1].remove);
  EXPECT_LT(writes[0].id, writes[1].id);
}

TEST(WriteStoreTest, WritesOfAProgramThatDiesWithoutClosingSurvive) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("writes.sqlite"));
  // The child process appends and then ends through _exit without running any destructor; the
  // parent then checks that all 50 writes are on disk in order.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = WriteStore::open(file);
    for (int i = 0; i < 50; ++i) store->append(put("n", QByteArray::number(i).constData()));
    // Releasing the unique pointer leaks the store, so its destructor never runs before _exit.
    store.release();  // never closed: the process just ends, as in a crash
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  auto store = WriteStore::open(file);
  const auto writes = store->loadAll();
  ASSERT_EQ(writes.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(writes[i].json, QByteArray::number(i));
}

TEST(WriteStoreTest, AFolderThatCannotBeMadeFailsClearly) {
  QTemporaryDir dir;
  // A plain file named "file" stands where open would need to create a folder, so creating the
  // folder fails.
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  EXPECT_THROW(WriteStore::open(dir.filePath(QStringLiteral("file/writes.sqlite"))),
               quillet::StateError);
}

TEST(WriteQueueTest, SendsOneAtATimeInOrderAndCompletesEachWhenConfirmed) {
  FakeServer server;
  WriteQueue queue(server.sender());
  std::vector<Task<void>> tasks;
  tasks.push_back(queue.enqueue(put("a", "1")));
  tasks.push_back(queue.enqueue(removal("b")));
  tasks.push_back(queue.enqueue(put("a", "2")));
  // The sender awaits delay(0) before answering, so no write can be ready straight after it is
  // enqueued.
  EXPECT_FALSE(tasks[0].isReady());
  // Waiting only for the last write is enough, because writes are confirmed in order; the earlier
  // two must already be ready.
  quillet::waitFor(std::move(tasks[2]));
  EXPECT_TRUE(tasks[0].isReady());
  EXPECT_TRUE(tasks[1].isReady());
  EXPECT_EQ(server.received, (QStringList{"PUT a 1", "DELETE b", "PUT a 2"}));
}

// Without a store, neither failure is retried: the first write gets the network code, the second
// gets permission-denied, and only the third reaches the server.
TEST(WriteQueueTest, WithoutDiskEveryFailureReachesItsCallerAndTheNextWriteGoesOn) {
  FakeServer server;
  server.failures = {QStringLiteral("network-request-failed"), QStringLiteral("permission-denied")};
  WriteQueue queue(server.sender());
  Task<void> first = queue.enqueue(put("a", "1"));
  Task<void> second = queue.enqueue(put("b", "2"));
  Task<void> third = queue.enqueue(put("c", "3"));
  quillet::waitFor(std::move(third));
  EXPECT_EQ(errorCode(first), "network-request-failed");
  EXPECT_EQ(errorCode(second), "permission-denied");
  EXPECT_EQ(server.received, QStringList{"PUT c 3"});
}

// The three scripted failures all go to write a, which takes four sends; write b then takes one,
// which makes 5.
TEST(WriteQueueTest, OnDiskAPassingFailureIsRetriedAndHoldsBackLaterWrites) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("writes.sqlite"));
  FakeServer server;
  server.failures = {QStringLiteral("network-request-failed"), QStringLiteral("unavailable"),
                     QStringLiteral("invalid-response")};
  WriteQueue queue(server.sender());
  queue.attachStore(WriteStore::open(file));
  Task<void> first = queue.enqueue(put("a", "1"));
  Task<void> second = queue.enqueue(put("b", "2"));
  // Each failed try waits for a back-off; the server answering cuts it short.
  ASSERT_TRUE(quillet::waitUntil([&] {
    // Nudged on every look of the wait, so the test does not have to sit out the back-off.
    queue.nudge();
    return second.isReady();
  }));
  EXPECT_EQ(errorCode(first), "");
  EXPECT_EQ(errorCode(second), "");
  EXPECT_EQ(server.sends, 5);
  EXPECT_EQ(server.received, (QStringList{"PUT a 1", "PUT b 2"}));
  // A fresh open of the file shows that each confirmed write was erased from disk.
  EXPECT_TRUE(WriteStore::open(file)->loadAll().empty());
}

// With a store, permission-denied is not retried: the write is dropped, its caller gets the error,
// and the write is erased from disk as well.
TEST(WriteQueueTest, OnDiskARefusedWriteIsDroppedWithItsError) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("writes.sqlite"));
  FakeServer server;
  server.failures = {QStringLiteral("permission-denied")};
  WriteQueue queue(server.sender());
  queue.attachStore(WriteStore::open(file));
  Task<void> refused = queue.enqueue(put("other/user", "1"));
  quillet::waitFor(queue.enqueue(put("mine", "2")));
  EXPECT_EQ(errorCode(refused), "permission-denied");
  EXPECT_EQ(server.received, QStringList{"PUT mine 2"});
  EXPECT_TRUE(WriteStore::open(file)->loadAll().empty());
}

TEST(WriteQueueTest, WritesLeftOnDiskAreSentFirstByTheNextQueue) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("writes.sqlite"));
  {
    FakeServer offline;
    offline.failures = QStringList(10, QStringLiteral("network-request-failed"));
    WriteQueue queue(offline.sender());
    queue.attachStore(WriteStore::open(file));
    Task<void> a = queue.enqueue(put("a", "1"));
    Task<void> b = queue.enqueue(removal("b"));
    Task<void> c = queue.enqueue(put("a", "3"));
    // Waiting for one send makes sure sending had started before the queue and its tasks are
    // destroyed at the end of the scope.
    ASSERT_TRUE(quillet::waitUntil([&] { return offline.sends >= 1; }));
  }  // the program ends with the three writes unsent
  FakeServer server;
  WriteQueue queue(server.sender());
  // This write was queued before attachStore, so it goes ahead of the three loaded from disk; "e",
  // queued afterwards, comes last.
  Task<void> later = queue.enqueue(put("d", "4"));  // made before persistence came on
  queue.attachStore(WriteStore::open(file));
  Task<void> newest = queue.enqueue(put("e", "5"));
  quillet::waitFor(std::move(newest));
  EXPECT_EQ(server.received, (QStringList{"PUT d 4", "PUT a 1", "DELETE b", "PUT a 3", "PUT e 5"}));
  EXPECT_TRUE(WriteStore::open(file)->loadAll().empty());
}

// The queue is destroyed while its only write is waiting for a retry.
TEST(WriteQueueTest, ClosingFailsTheWaitingWritesButKeepsThemOnDisk) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("writes.sqlite"));
  FakeServer offline;
  offline.failures = QStringList(10, QStringLiteral("network-request-failed"));
  // Declared outside the scope so that the task outlives the queue and can be examined afterwards.
  Task<void> waiting;
  {
    WriteQueue queue(offline.sender());
    queue.attachStore(WriteStore::open(file));
    waiting = queue.enqueue(put("a", "1"));
    ASSERT_TRUE(quillet::waitUntil([&] { return offline.sends >= 1; }));
  }
  ASSERT_TRUE(waiting.isReady());
  EXPECT_EQ(errorCode(waiting), "cancelled");
  // Failing the task as "cancelled" does not erase the write; it stays on disk for a later queue.
  EXPECT_EQ(WriteStore::open(file)->loadAll().size(), 1u);
}

}  // namespace
}  // namespace quillet::cloud
