// The database's writes, sent one after the other in the order they were
// made, and (with persistence) kept on disk until the server has them.
//
// A write's Task completes when the server has confirmed it, and fails when
// the server refuses it for good (permission denied, a bad request). What
// happens on a failure that a later try may not see (no connection, a 5xx
// answer, a garbled reply) depends on persistence:
//   - with a WriteStore the write stays at the head of the queue and is sent
//     again after a back-off (or at once when nudge() says the server is
//     reachable again); the writes behind it wait, so the order holds. The
//     caller's Task stays pending meanwhile. After a restart the writes left
//     on disk are sent first (nobody awaits them any more).
//   - without one the write fails with that error and the next one is sent.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "core/task.h"

namespace quillet::cloud {

struct PendingWrite {
  qint64 id = 0;  // the store's row id; 0 when not stored
  QString path;
  bool remove = false;
  QByteArray json;  // the value to set (when not a removal)
};

// The on-disk part: a small SQLite file in WAL mode; one row per write, each
// added and removed in a transaction of its own, so a crash in the middle of
// a write leaves the queue as it was before or after it.
class WriteStore {
 public:
  // Opens (creating the folder and the file if needed); throws
  // quillet::StateError naming the file when it cannot.
  static std::unique_ptr<WriteStore> open(const QString& file);
  ~WriteStore();

  std::vector<PendingWrite> loadAll();
  // Stores the write and gives its row id.
  qint64 append(const PendingWrite& write);
  void erase(qint64 id);

 private:
  struct Private;
  explicit WriteStore(std::unique_ptr<Private> d);
  std::unique_ptr<Private> d;
};

class WriteQueue {
 public:
  // send() writes one entry to the server; it throws CloudError on failure.
  using Sender = std::function<quillet::Task<void>(const PendingWrite&)>;

  explicit WriteQueue(Sender sender);
  ~WriteQueue();  // fails the writes still waiting with "cancelled"

  // Keeps the queue on disk from now on and sends what the store held.
  void attachStore(std::unique_ptr<WriteStore> store);
  bool isPersistent() const;

  // Queues the write; see above for when the Task ends.
  quillet::Task<void> enqueue(PendingWrite write);

  // The server answered something: end a back-off wait now.
  void nudge();

  std::size_t pending() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quillet::cloud
