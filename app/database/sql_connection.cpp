#include "app/database/sql_connection.h"

#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/database/database_error.h"

namespace quillet {

namespace {

// Authorizer used while a statement is compiled: collects the tables the
// statement inserts into, updates or deletes from. SQLite's own tables
// (sqlite_sequence and the like) are not the app's business.
int collectWrittenTables(void* out, int action, const char* table, const char*, const char*,
                         const char*) {
  if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && table &&
      std::strncmp(table, "sqlite_", 7) != 0) {
    auto* tables = static_cast<std::vector<QString>*>(out);
    const QString name = QString::fromUtf8(table);
    if (std::find(tables->begin(), tables->end(), name) == tables->end()) tables->push_back(name);
  }
  return SQLITE_OK;
}

}  // namespace

SqlConnection::SqlConnection(const QString& path, Access access, DamageMark damage)
    : path_(path), damage_(std::move(damage)) {
  // NOMUTEX: a connection is confined to one thread, so SQLite's own
  // per-connection mutex would only cost time. A reading connection is still
  // opened for writing (without creating the file): in WAL mode it has to
  // write to the shared-memory index; query_only keeps it from changing data.
  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  QByteArray name = path.toUtf8();
  if (access == Access::Inspect) {
    // Immutable: no lock, no journal rolled back, no -wal or -shm file made
    // beside the file (a read-only connection to a file in WAL mode would
    // make both). What only a -wal file holds is not seen.
    flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    name = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
  } else {
    flags |= SQLITE_OPEN_READWRITE | (access == Access::ReadWrite ? SQLITE_OPEN_CREATE : 0);
  }
  const int code = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    const QString reason = DatabaseError::sqliteReason(db_, code);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DatabaseError(QStringLiteral("Unable to open the database"), path_, reason, code);
  }
  // The destructor does not run for a constructor that throws, so the handle
  // is closed here when setting it up fails.
  try {
    // Another connection of the database may hold a lock for a moment (a
    // checkpoint, another process that opened the same file).
    sqlite3_busy_timeout(db_, 5000);
    if (access != Access::ReadWrite) exec("PRAGMA query_only = ON");
    // A reader mostly runs whole-list queries, which read each page once, so
    // a page cache of SQLite's default size (2 MB a connection) would only
    // keep memory; the pages stay in the system's file cache anyway. Only a
    // tuning: a failure is left to the first query to report.
    if (access == Access::ReadOnly)
      sqlite3_exec(db_, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
  } catch (...) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

SqlConnection::~SqlConnection() {
  for (auto& [sql, entries] : statements_)
    for (auto& entry : entries) sqlite3_finalize(entry->statement);
  sqlite3_close_v2(db_);
}

void SqlConnection::fail(int code) const {
  const int primary = code & 0xff;
  if (damage_ && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)) damage_->store(true);
  throw DatabaseError(QStringLiteral("Database error in"), path_,
                      DatabaseError::sqliteReason(db_, code), code);
}

void SqlConnection::exec(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(code);
}

QString SqlConnection::queryValue(const char* sql) {
  SqlStatement statement = prepare(sql);
  return statement.step() ? statement.text(0) : QString();
}

SqlStatement SqlConnection::prepare(const char* sql) {
  auto found = statements_.find(std::string_view(sql));
  if (found == statements_.end()) found = statements_.emplace(sql, decltype(found->second)()).first;
  auto& entries = found->second;
  for (auto& entry : entries)
    if (!entry->inUse) return SqlStatement(this, entry.get());

  auto entry = std::make_unique<detail::PreparedStatement>();
  sqlite3_set_authorizer(db_, collectWrittenTables, &entry->writtenTables);
  const int code =
      sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &entry->statement, nullptr);
  sqlite3_set_authorizer(db_, nullptr, nullptr);
  if (code != SQLITE_OK) fail(code);
  entries.push_back(std::move(entry));
  return SqlStatement(this, entries.back().get());
}

qint64 SqlConnection::lastInsertRowId() const {
  return sqlite3_last_insert_rowid(db_);
}

qint64 SqlConnection::changes() const {
  return sqlite3_changes64(db_);
}

void SqlConnection::noteWritten(const detail::PreparedStatement& prepared) {
  // Only a statement that changed rows counts: a delete that matched nothing
  // should not make every live query of the table run again.
  if (prepared.writtenTables.empty() || changes() == 0) return;
  for (const QString& table : prepared.writtenTables) changedTables_.insert(table);
}

TableSet SqlConnection::takeChangedTables() {
  return std::exchange(changedTables_, {});
}

}  // namespace quillet
