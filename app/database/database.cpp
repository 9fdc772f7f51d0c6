#include "app/database/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "app/database/database_error.h"
#include "core/when_all.h"

namespace quillet {

namespace {

// Reader connections besides the writer. A read goes to the least busy one,
// so that a lookup does not wait behind a re-query of the whole clip list.
constexpr int kReaders = 2;

const QString kUnableToOpen = QStringLiteral("Unable to open the database");

// The files open in this process. SQLite would open a file twice without
// complaint, but two writer threads on one file would make one of them wait
// for the other's locks and its live queries miss the other's commits.
// Never destroyed: the app keeps its database open until the process ends,
// and it may be closed after other statics are gone.
std::mutex openFilesMutex;
std::set<QString>& openFiles() {
  static auto* files = new std::set<QString>;
  return *files;
}

QString canonicalKey(const QString& path) {
  const QFileInfo info(path);
  const QString folder = info.absoluteDir().canonicalPath();
  return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// Any failure while a file is opened is reported as a failure to open it.
[[noreturn]] void failOpening(const QString& path, const QString& reason) {
  throw DatabaseError(kUnableToOpen, path, reason);
}

QString damaged(const QString& detail) {
  return QStringLiteral("the file is damaged (%1)").arg(detail);
}

// Why a file in a folder that its user cannot write was not opened, or
// nullopt when the folder can be written. SQLite makes its write-ahead log
// and shared-memory index beside the file; when it cannot, its own reason
// names neither the folder nor the cause (it may even tell of a file that
// does not exist).
std::optional<QString> unwritableFolder(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) return std::nullopt;
  const int error = errno;
  return QStringLiteral("the folder %1 cannot be written (%2)")
      .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(error)));
}

QString failureReason(const QString& path, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DatabaseError& e) {
    const int primary = e.sqliteCode() & 0xff;
    if (primary == SQLITE_CORRUPT) return damaged(e.reason());
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) {
      if (std::optional<QString> folder = unwritableFolder(path)) return *folder;
    }
    return e.reason();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

qint32 applicationId(SqlConnection& connection) {
  return qint32(connection.queryValue("PRAGMA application_id").toLongLong());
}

bool hasTables(SqlConnection& connection, const QStringList& tables) {
  for (const QString& table : tables) {
    auto exists =
        connection.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    const QByteArray name = table.toUtf8();
    exists.bindText(1, name);
    if (!exists.step()) return false;
  }
  return true;
}

// Ours: marked with our application id, or unmarked (made before files were
// marked) at a version we know and with our tables.
bool isOwn(SqlConnection& connection, const Schema& schema) {
  const qint32 id = applicationId(connection);
  if (id != 0) return id == schema.applicationId;
  const qint64 version = connection.queryValue("PRAGMA user_version").toLongLong();
  return version >= 1 && version <= qint64(schema.steps.size()) &&
         hasTables(connection, schema.tables);
}

quint32 bigEndian32(const QByteArray& bytes, int offset) {
  return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// The application id in the header of an SQLite file; nullopt when the file
// cannot be read or is no SQLite file.
std::optional<qint32> headerApplicationId(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray header = file.read(100);
  if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
    return std::nullopt;
  return qint32(bigEndian32(header, 68));
}

// A file cut short (a copy that stopped, a full disk) is found from its
// header, which records the file's length in pages. SQLite takes the length
// from there when that record is valid (the change counter at 24 equals the
// number at 92 that says for which change it was written), else from the
// file's size, and reports the length it took as page_count: so the header is
// read once at a start, by SQLite, and not again here. While a write-ahead
// log holds commits, the file may lawfully lag behind them, so it is looked at
// only without one.
void checkLength(SqlConnection& connection) {
  const QString& path = connection.path();
  const QFileInfo log(path + QStringLiteral("-wal"));
  if (log.exists() && log.size() > 0) return;
  const qint64 pages = connection.queryValue("PRAGMA page_count").toLongLong();
  const qint64 pageSize = connection.queryValue("PRAGMA page_size").toLongLong();
  const qint64 size = QFileInfo(path).size();
  const qint64 expected = pages * pageSize;
  if (size < expected)
    failOpening(path,
                damaged(QStringLiteral("it is cut short: %1 bytes of %2").arg(size).arg(expected)));
}

// Refuses a file that is not ours, was made by a newer version or is
// damaged. It only reads: a refused file is left exactly as it was.
//
// Only the cheap checks run here. A full check of every page (PRAGMA
// quick_check) takes time in proportion to the history, and would make every
// start slower the longer the app is used; a page damaged inside is found
// instead by SQLite when a query reads it (SQLITE_CORRUPT), and that query
// fails without anything being written.
void inspect(SqlConnection& connection, const Schema& schema) {
  const QString& path = connection.path();
  // Reading the header is where a file that is not a database is found out.
  const qint32 id = applicationId(connection);
  if (id != 0 && id != schema.applicationId)
    failOpening(path, QStringLiteral("it belongs to another program (application id %1)").arg(id));
  const qint64 version = connection.queryValue("PRAGMA user_version").toLongLong();
  const qint64 newest = qint64(schema.steps.size());
  if (version > newest)
    failOpening(path, QStringLiteral("it was made by a newer version of the app (schema version "
                                     "%1, this version knows %2)")
                          .arg(version)
                          .arg(newest));
  if (version == 0 && connection.queryValue("SELECT count(*) FROM sqlite_schema").toInt() > 0)
    failOpening(path, QStringLiteral("it holds tables of another program"));
  checkLength(connection);
}

// Brings the file to the newest schema version, in one transaction.
void migrate(SqlConnection& connection, const Schema& schema) {
  connection.exec("BEGIN IMMEDIATE");
  try {
    const qint64 newest = qint64(schema.steps.size());
    const qint64 version = connection.queryValue("PRAGMA user_version").toLongLong();
    for (qint64 step = version; step < newest; ++step) connection.exec(schema.steps[step]);
    if (version < newest) {
      // PRAGMA takes no bound parameters; the value is our own integer.
      connection.exec(
          QByteArray("PRAGMA user_version = " + QByteArray::number(newest)).constData());
    }
    for (const QString& table : schema.tables) {
      if (!hasTables(connection, {table}))
        failOpening(connection.path(),
                    damaged(QStringLiteral("the table %1 is missing").arg(table)));
    }
    // New files, and ours from before files were marked, get the mark.
    if (schema.applicationId != 0 && applicationId(connection) != schema.applicationId) {
      connection.exec(
          QByteArray("PRAGMA application_id = " + QByteArray::number(schema.applicationId))
              .constData());
    }
    connection.exec("COMMIT");
  } catch (...) {
    if (!sqlite3_get_autocommit(connection.handle()))
      sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// SQLite's own automatic checkpoint runs once the log holds this many pages
// (its default).
constexpr int kCheckpointPages = 1000;

// After every commit of the writer, in place of SQLite's own automatic
// checkpoint, which it does as well. SQLite keeps the log file at the largest
// size it ever had and writes it over from its start, so one large
// transaction (a long text) would leave a log of its size behind for good. A
// log file larger than the limit is therefore checkpointed and cut to nothing
// at once. That waits for the readers that still need the log (a short query
// each); when the wait fails, journal_size_limit cuts the log back at the
// next commit that starts it anew. Smaller logs get the usual checkpoint,
// which never waits.
int checkpointAfterCommit(void*, sqlite3* db, const char* schema, int pages) {
  if (pages < kCheckpointPages) return SQLITE_OK;
  const QFileInfo log(QString::fromUtf8(sqlite3_filename_wal(sqlite3_db_filename(db, schema))));
  const bool tooLarge = log.size() > Database::kLogSizeLimit;
  // A failed checkpoint fails nothing: the commit is done, and the next one
  // tries again.
  sqlite3_wal_checkpoint_v2(db, schema,
                            tooLarge ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
                            nullptr, nullptr);
  return SQLITE_OK;
}

void limitTheLog(SqlConnection& connection) {
  connection.exec(
      QByteArray("PRAGMA journal_size_limit = " + QByteArray::number(Database::kLogSizeLimit))
          .constData());
  sqlite3_wal_hook(connection.handle(), checkpointAfterCommit, nullptr);
}

// Settings and checks of the writer connection of a freshly opened file.
void prepareWriter(SqlConnection& connection, const Schema& schema) {
  inspect(connection, schema);
  const QString mode = connection.queryValue("PRAGMA journal_mode = WAL");
  if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
    failOpening(connection.path(),
                QStringLiteral("write-ahead logging is not available (journal mode %1)").arg(mode));
  // In WAL mode NORMAL loses no committed transaction when the process dies;
  // only a power cut may take the last ones.
  connection.exec("PRAGMA synchronous = NORMAL");
  limitTheLog(connection);
  migrate(connection, schema);
}

}  // namespace

QString Database::filePath(const QString& folder, const QString& name) {
  return QDir(folder).filePath(name + QStringLiteral(".sqlite"));
}

Task<bool> Database::holdsOwnFile(QString folder, QString name, Schema schema) {
  const QString path = filePath(folder, name);
  if (!QFileInfo(path).isFile()) co_return false;
  // The mark in the header settles it without a connection and its thread,
  // which would cost the start of the app as much as the real opening.
  // Unmarked files, and marks still only in the write-ahead log, are asked
  // of SQLite.
  if (const std::optional<qint32> mark = headerApplicationId(path); !mark) {
    co_return false;
  } else if (*mark != 0 && schema.applicationId != 0) {
    co_return *mark == schema.applicationId;
  }
  auto inspector = std::make_unique<SqlThread>();
  try {
    co_await inspector->open(path, SqlConnection::Access::Inspect);
    co_return co_await inspector->run([schema = std::move(schema)](SqlConnection& connection) {
      return isOwn(connection, schema);
    });
  } catch (const DatabaseError&) {
    // Unreadable, locked, or not a database at all: not one of ours.
  }
  co_return false;
}

Database::FileClaim::FileClaim(const QString& path) : key_(canonicalKey(path)) {
  std::lock_guard lock(openFilesMutex);
  if (!openFiles().insert(key_).second) failOpening(path, QStringLiteral("it is already open"));
}

Database::FileClaim::~FileClaim() {
  std::lock_guard lock(openFilesMutex);
  openFiles().erase(key_);
}

Database::Database(QString path) : path_(std::move(path)), claim_(path_) {}

// The threads finish what they were given and close their connections as
// the members go, readers first.
Database::~Database() = default;

Task<std::shared_ptr<Database>> Database::open(QString folder, QString name, Schema schema) {
  std::shared_ptr<Database> database(new Database(filePath(folder, name)));
  const QString path = database->path();
  std::exception_ptr failure;
  try {
    co_await database->writer_.open(path, SqlConnection::Access::ReadWrite, database->damage_);
    co_await database->writer_.run([schema = std::move(schema)](SqlConnection& connection) {
      prepareWriter(connection, schema);
    });
    std::vector<Task<void>> readersOpen;
    for (int i = 0; i < kReaders; ++i) {
      database->readers_.push_back(std::make_unique<SqlThread>());
      readersOpen.push_back(database->readers_.back()->open(path, SqlConnection::Access::ReadOnly,
                                                            database->damage_));
    }
    co_await whenAll(std::move(readersOpen));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) failOpening(path, failureReason(path, failure));
  co_return database;
}

SqlThread& Database::leastBusyReader() {
  auto least = std::min_element(readers_.begin(), readers_.end(), [](const auto& a, const auto& b) {
    return a->pending() < b->pending();
  });
  return **least;
}

void Database::checkWritable() const {
  if (isDamaged())
    throw DatabaseError(QStringLiteral("Unable to write to the database"), path_,
                        damaged(QStringLiteral("nothing more is written to it")), SQLITE_CORRUPT);
}

Task<void> Database::beginWrite() {
  checkWritable();
  co_await writer_.run([](SqlConnection& connection) {
    connection.exec("BEGIN IMMEDIATE");
    connection.takeChangedTables();
  });
  writing_ = true;
}

Task<void> Database::rollbackWrite() {
  writing_ = false;
  try {
    co_await writer_.run([](SqlConnection& connection) {
      // SQLite may have rolled back on its own already (after some I/O
      // errors, for instance).
      if (!sqlite3_get_autocommit(connection.handle())) connection.exec("ROLLBACK");
      connection.takeChangedTables();
    });
  } catch (const std::exception&) {
    // The failure that made us roll back is the one to report.
  }
}

Task<TableSet> Database::commitWrite() {
  TableSet changed;
  std::exception_ptr failure;
  try {
    // A reader may have found the damage while the transaction was open.
    checkWritable();
    changed = co_await writer_.run([](SqlConnection& connection) {
      connection.exec("COMMIT");
      return connection.takeChangedTables();
    });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await rollbackWrite();
    std::rethrow_exception(failure);
  }
  writing_ = false;
  co_return changed;
}

Task<void> Database::finishWrites() {
  auto self = shared_from_this();
  // First asked, first run: once the lock is ours, every transaction asked
  // for before has ended. The lock stays taken while it is handed on, so a
  // free lock means none is left.
  while (writeLock_.isLocked()) {
    AsyncMutex::Lock turn = co_await writeLock_.lock();
  }
}

Subscription Database::onTablesChanged(TableSet tables, std::function<void()> changed) {
  auto watcher = std::make_shared<Watcher>(Watcher{std::move(tables), std::move(changed)});
  watchers_.push_back(watcher);
  // The subscription owns the watcher; the database only looks at it.
  return Subscription([watcher] { watcher->active = false; });
}

void Database::notifyChanged(const TableSet& tables) {
  if (tables.isEmpty()) return;
  std::erase_if(watchers_, [](const auto& watcher) { return watcher.expired(); });
  // A watcher may add or drop watchers while it is told; work on a copy.
  std::vector<std::shared_ptr<Watcher>> current;
  for (const auto& weak : watchers_)
    if (auto watcher = weak.lock()) current.push_back(std::move(watcher));
  for (const auto& watcher : current)
    if (watcher->active && watcher->tables.intersects(tables)) watcher->changed();
}

}  // namespace quillet
