// Database: the local SQLite database of the app, opened from the event loop.
//
// One writer connection on a thread of its own and a few reader connections,
// each on its own thread, so that no SQL runs on the event loop. The file is
// in WAL mode with synchronous=NORMAL: readers never wait for the writer, and
// a committed transaction survives the process being killed.
//
// Writes happen only inside writeTxn(), one transaction at a time, in the
// order they were asked for:
//
//   co_await db->writeTxn([clip](WriteTransaction& txn) -> Task<void> {
//     co_await txn.run([clip](SqlConnection& c) { ... statements ... });
//   });
//
// After a commit, the live queries (live_query.h) of the tables it changed run
// again.
//
// Once SQLite has found the file damaged in any statement, a reader's or the
// writer's, nothing more is written to it: each write transaction fails
// then, and one that is open rolls back instead of committing. Writing into a
// damaged file would only add rows that cannot be read back, and take away
// what a repair could still save.
#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/database/schema.h"
#include "app/database/sql_connection.h"
#include "app/database/sql_thread.h"
#include "core/async_mutex.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

class Database;

namespace detail {
template <typename>
struct TaskValue;
template <typename T>
struct TaskValue<Task<T>> {
  using type = T;
};
}  // namespace detail

// The open write transaction, handed to the action of writeTxn(). Valid only
// while that action runs.
class WriteTransaction {
 public:
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  // Runs fn(connection) on the writer connection, inside this transaction.
  template <typename F>
  auto run(F fn) -> Task<std::invoke_result_t<F&, SqlConnection&>>;

  // Calls fn on the event loop once the transaction has committed, before
  // the watchers of the changed tables are told (onTablesChanged); never
  // when it rolls back. Calls run in the order they were asked for.
  void onCommit(std::function<void()> fn) { onCommit_.push_back(std::move(fn)); }

 private:
  friend class Database;
  explicit WriteTransaction(SqlThread& writer) : writer_(writer) {}
  SqlThread& writer_;
  std::vector<std::function<void()>> onCommit_;
};

class Database : public std::enable_shared_from_this<Database> {
 public:
  // Opens "<folder>/<name>.sqlite", creating it when it is missing, and brings
  // it to the newest version of the schema. Fails with a DatabaseError that
  // names the file when it cannot be opened or written, is not a database, is
  // damaged, was made by a newer version or is already open in this process.
  // Nothing is overwritten or deleted on failure.
  static Task<std::shared_ptr<Database>> open(QString folder, QString name, Schema schema);

  // True when "<folder>/<name>.sqlite" is a database of this schema: marked
  // with its application id or, made before files were marked, of a version
  // it knows and with its tables. The file is only read (its header, and
  // for an unmarked file a read-only connection), so that a file of another
  // program is left as it is; a missing, unreadable or foreign file gives
  // false.
  static Task<bool> holdsOwnFile(QString folder, QString name, Schema schema);

  // The size the write-ahead log ("<file>-wal") is cut back to once a
  // checkpoint has copied it into the file: one large write (a long text)
  // must not leave a log of its size behind for good.
  static constexpr qint64 kLogSizeLimit = 8 * 1024 * 1024;

  // The file name for a database `name` in `folder`.
  static QString filePath(const QString& folder, const QString& name);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& path() const { return path_; }

  // Runs action(transaction) inside one write transaction and gives its
  // result. The action runs on the event loop and may wait; its statements
  // run on the writer connection. It commits when the action ends, and rolls
  // back (passing the failure on) when the action or the commit fails.
  // Transactions run one at a time, first asked, first run; so an action
  // must not wait for another write transaction, which would wait for it.
  template <typename Action>
  auto writeTxn(Action action) -> std::invoke_result_t<Action&, WriteTransaction&>;

  // True while a write transaction is open.
  bool isWriting() const { return writing_; }

  // True once a statement has found the file damaged: every write fails.
  bool isDamaged() const { return damage_->load(); }

  // Ends once every write transaction asked for has ended, those asked for
  // while it waits included (a commit may start another write). What the
  // app waits for before it ends, so that no write it started is lost.
  Task<void> finishWrites();

  // Runs fn(connection) on a reader connection: a read of the last committed
  // state.
  template <typename F>
  auto read(F fn) -> Task<std::invoke_result_t<F&, SqlConnection&>> {
    return leastBusyReader().run(std::move(fn));
  }

  // Calls `changed` on the event loop after each committed write transaction
  // that changed rows of one of `tables`, until the subscription is cancelled
  // or destroyed (also when that happens while watchers are being told).
  [[nodiscard]] Subscription onTablesChanged(TableSet tables, std::function<void()> changed);

 private:
  struct Watcher {
    TableSet tables;
    std::function<void()> changed;
    bool active = true;
  };

  // Marks a file as open in this process for as long as it lives.
  class FileClaim {
   public:
    explicit FileClaim(const QString& path);
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

   private:
    QString key_;
  };

  explicit Database(QString path);
  SqlThread& leastBusyReader();
  // Fails when the file has been found damaged.
  void checkWritable() const;
  Task<void> beginWrite();
  Task<void> rollbackWrite();
  // Commits and gives the tables the transaction changed.
  Task<TableSet> commitWrite();
  void notifyChanged(const TableSet& tables);

  QString path_;
  FileClaim claim_;  // released last, after every connection has closed
  SqlThread writer_;
  std::vector<std::unique_ptr<SqlThread>> readers_;
  AsyncMutex writeLock_;
  bool writing_ = false;
  DamageMark damage_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::weak_ptr<Watcher>> watchers_;
};

template <typename F>
auto WriteTransaction::run(F fn) -> Task<std::invoke_result_t<F&, SqlConnection&>> {
  return writer_.run(std::move(fn));
}

template <typename Action>
auto Database::writeTxn(Action action) -> std::invoke_result_t<Action&, WriteTransaction&> {
  using T = typename detail::TaskValue<std::invoke_result_t<Action&, WriteTransaction&>>::type;
  auto self = shared_from_this();
  auto lock = co_await writeLock_.lock();
  co_await beginWrite();

  WriteTransaction transaction(writer_);
  [[maybe_unused]] std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
  std::exception_ptr failure;
  try {
    auto body = action(transaction);
    if constexpr (std::is_void_v<T>) {
      co_await body;
    } else {
      result.emplace(co_await body);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await rollbackWrite();
    std::rethrow_exception(failure);
  }
  const TableSet changed = co_await commitWrite();
  for (const auto& committed : transaction.onCommit_) committed();
  notifyChanged(changed);
  if constexpr (!std::is_void_v<T>) co_return std::move(*result);
}

}  // namespace quillet
