/*
 * Keeps database writes in an ordered queue and sends only the head, through the sender. When a
 * WriteStore is attached, each write is mirrored as a SQLite row, which is deleted once that write
 * is finished. enqueue adds the row first and then the in-memory entry. startDraining launches a
 * single detached drain coroutine, and drain works through the head until the deque is empty or
 * the queue is closed. With a store, a transient CloudError keeps the head in place behind a
 * doubling single-shot timer; nudge() or the destructor ends that wait through the shared wake
 * completer.
 */
#include "cloud/write_queue.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <deque>

#include "cloud/errors.h"
#include "cloud/rest_errors.h"
#include "core/completer.h"
#include "core/errors.h"

namespace quillet::cloud {

// ---- WriteStore --------------------------------------------------------------

struct WriteStore::Private {
  sqlite3* db = nullptr;
  QString file;

  ~Private() {
    if (db) sqlite3_close(db);
  }

  // When db is null (the open could not even allocate a handle), the message says out of memory
  // instead of asking SQLite.
  [[noreturn]] void fail(const char* what) const {
    throw quillet::StateError(
        QStringLiteral("The cloud write queue %1 cannot be %2: %3")
            .arg(file, QLatin1String(what),
                 QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")));
  }

  void exec(const char* sql, const char* what) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(what);
  }
};

WriteStore::WriteStore(std::unique_ptr<Private> d) : d(std::move(d)) {}
WriteStore::~WriteStore() = default;

std::unique_ptr<WriteStore> WriteStore::open(const QString& file) {
  auto d = std::make_unique<Private>();
  d->file = file;
  // The folder is made first because SQLITE_OPEN_CREATE creates the file but not missing parent
  // folders.
  if (!QDir().mkpath(QFileInfo(file).absolutePath()))
    throw quillet::StateError(
        QStringLiteral("The folder of the cloud write queue %1 cannot be made").arg(file));
  // If the open fails, d still holds any handle SQLite gave, and Private's destructor closes it as
  // fail() unwinds.
  if (sqlite3_open_v2(file.toUtf8().constData(), &d->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK)
    d->fail("opened");
  // A statement meeting a lock held by another connection retries for up to two seconds before it
  // reports busy.
  sqlite3_busy_timeout(d->db, 2000);
  // WAL with NORMAL sync: every committed write survives a crash of the
  // program; only a power cut may lose the last ones.
  d->exec("PRAGMA journal_mode=WAL", "opened");
  d->exec("PRAGMA synchronous=NORMAL", "opened");
  // AUTOINCREMENT ids start at 1, only rise and are never reused. So ORDER BY id replays writes in
  // append order, and id 0 can safely mean "not stored".
  d->exec(
      "CREATE TABLE IF NOT EXISTS writes ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " path TEXT NOT NULL,"
      " remove INTEGER NOT NULL,"
      " value BLOB)",
      "created");
  return std::unique_ptr<WriteStore>(new WriteStore(std::move(d)));
}

std::vector<PendingWrite> WriteStore::loadAll() {
  std::vector<PendingWrite> writes;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(d->db, "SELECT id, path, remove, value FROM writes ORDER BY id", -1,
                         &statement, nullptr) != SQLITE_OK)
    d->fail("read");
  while (sqlite3_step(statement) == SQLITE_ROW) {
    PendingWrite write;
    write.id = sqlite3_column_int64(statement, 0);
    write.path =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    write.remove = sqlite3_column_int(statement, 2) != 0;
    // A NULL or zero-length value column yields an empty json.
    write.json = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 3)),
                            sqlite3_column_bytes(statement, 3));
    writes.push_back(std::move(write));
  }
  sqlite3_finalize(statement);
  return writes;
}

qint64 WriteStore::append(const PendingWrite& write) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(d->db, "INSERT INTO writes (path, remove, value) VALUES (?, ?, ?)", -1,
                         &statement, nullptr) != SQLITE_OK)
    d->fail("written");
  const QByteArray path = write.path.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time.
  sqlite3_bind_text(statement, 1, path.constData(), static_cast<int>(path.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_int(statement, 2, write.remove ? 1 : 0);
  sqlite3_bind_blob(statement, 3, write.json.constData(), static_cast<int>(write.json.size()),
                    SQLITE_TRANSIENT);
  // The statement is finalized before the result is checked, so it is released on the failure path
  // too.
  const int result = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (result != SQLITE_DONE) d->fail("written");
  // This is the row id that enqueue puts into write.id; finishHead later erases that row by it.
  return sqlite3_last_insert_rowid(d->db);
}

void WriteStore::erase(qint64 id) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(d->db, "DELETE FROM writes WHERE id = ?", -1, &statement, nullptr) !=
      SQLITE_OK)
    d->fail("written");
  sqlite3_bind_int64(statement, 1, id);
  const int result = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (result != SQLITE_DONE) d->fail("written");
}

// ---- WriteQueue ------------------------------------------------------------

namespace {
// Back-off in milliseconds runs 500, 1000, 2000, 4000, 8000, 15000, 15000 and so on.
constexpr int kFirstRetryMs = 500;
constexpr int kLastRetryMs = 15000;
}  // namespace

// The State is shared by the WriteQueue and a running drain, so it outlives the queue while a send
// or wait is pending.
struct WriteQueue::State {
  struct Entry {
    PendingWrite write;
    quillet::Completer<void> done;
  };

  Sender sender;
  std::unique_ptr<WriteStore> store;
  std::deque<Entry> entries;
  bool draining = false;
  bool closed = false;
  int retryMs = kFirstRetryMs;
  quillet::Completer<void> wake;  // ends a back-off wait
  std::unique_ptr<QTimer> retryTimer;

  // The entry is popped before it completes, because completing resumes the caller inside that
  // call, and the caller may enqueue again. An erase failure is only logged: the caller still gets
  // its outcome, but the row stays and is loaded again on the next attachStore.
  void finishHead(std::exception_ptr error) {
    Entry entry = std::move(entries.front());
    entries.pop_front();
    if (store && entry.write.id) {
      try {
        store->erase(entry.write.id);
      } catch (const quillet::AppError& failure) {
        qWarning("%s", qPrintable(failure.message()));
      }
    }
    if (error) {
      entry.done.completeError(error);
    } else {
      entry.done.complete();
    }
  }

  // Each wait gets a fresh completer, and disconnect() drops the previous wait's lambda, so an old
  // timeout cannot end this wait. The delay used now is retryMs, which is then doubled for the
  // next failure.
  quillet::Task<void> waitForRetry() {
    wake = quillet::Completer<void>();
    if (!retryTimer) {
      retryTimer = std::make_unique<QTimer>();
      retryTimer->setSingleShot(true);
    }
    retryTimer->disconnect();
    QObject::connect(retryTimer.get(), &QTimer::timeout,
                     [completer = wake]() mutable { completer.complete(); });
    retryTimer->start(retryMs);
    retryMs = std::min(retryMs * 2, kLastRetryMs);
    co_await wake.task();
  }

  static quillet::Task<void> drain(std::shared_ptr<State> self) {
    self->draining = true;
    while (!self->entries.empty() && !self->closed) {
      // The write is copied because the destructor may move the entries away while the send is
      // pending.
      const PendingWrite write = self->entries.front().write;
      std::exception_ptr failure;
      bool retry = false;
      try {
        co_await self->sender(write);
      } catch (const CloudError& error) {
        failure = std::current_exception();
        retry = self->store && isTransient(error);
      } catch (...) {
        failure = std::current_exception();
      }
      // After closing, the destructor has already failed every entry with "cancelled", so the head
      // is left alone.
      if (self->closed) break;
      // A retry happens only with a store; without one, a transient error fails the head like any
      // other.
      if (retry) {
        co_await self->waitForRetry();
        continue;
      }
      self->retryMs = kFirstRetryMs;
      self->finishHead(failure);
    }
    self->draining = false;
  }

  void startDraining(const std::shared_ptr<State>& self) {
    // The draining flag keeps one drain coroutine at most, so only the head is ever in flight.
    if (!draining && !entries.empty() && !closed) quillet::detach(drain(self));
  }
};

WriteQueue::WriteQueue(Sender sender) : state_(std::make_shared<State>()) {
  state_->sender = std::move(sender);
}

WriteQueue::~WriteQueue() {
  state_->closed = true;
  if (state_->retryTimer) state_->retryTimer->stop();
  // Completing wake resumes a drain that is waiting out a back-off; it then sees closed and stops.
  // Rows stay on disk.
  state_->wake.complete();
  auto entries = std::move(state_->entries);
  for (auto& entry : entries)
    entry.done.completeError(std::make_exception_ptr(
        CloudError(QStringLiteral("cancelled"), QStringLiteral("The cloud app was shut down"))));
}

void WriteQueue::attachStore(std::unique_ptr<WriteStore> store) {
  // A second store, or a null one, is ignored.
  if (state_->store || !store) return;
  // Writes left from an earlier run go first. Writes made before this call
  // (which should come first of all) stay ahead of them in memory only: the
  // head may be on its way already.
  std::vector<PendingWrite> stored = store->loadAll();
  state_->store = std::move(store);
  // Nobody awaits these entries' completers, and they queue behind writes already in memory.
  for (PendingWrite& write : stored) state_->entries.push_back({std::move(write), {}});
  state_->startDraining(state_);
}

bool WriteQueue::isPersistent() const {
  return static_cast<bool>(state_->store);
}

quillet::Task<void> WriteQueue::enqueue(PendingWrite write) {
  if (state_->closed)
    throw CloudError(QStringLiteral("cancelled"), QStringLiteral("The cloud app was shut down"));
  // The row is written before the entry joins the queue, so nothing is queued when append throws.
  if (state_->store) write.id = state_->store->append(write);
  State::Entry entry{std::move(write), {}};
  // The task is taken before startDraining, which may finish the write before this coroutine
  // awaits.
  quillet::Task<void> done = entry.done.task();
  state_->entries.push_back(std::move(entry));
  state_->startDraining(state_);
  co_await done;
}

void WriteQueue::nudge() {
  // This acts only during a back-off; retryMs is reset so the next failure starts again at 500.
  if (state_->retryTimer && state_->retryTimer->isActive()) {
    state_->retryTimer->stop();
    state_->retryMs = kFirstRetryMs;
    state_->wake.complete();
  }
}

// The count includes the head being sent and writes loaded from an earlier run.
std::size_t WriteQueue::pending() const {
  return state_->entries.size();
}

}  // namespace quillet::cloud
