// SqlConnection: one open connection to an SQLite database file.
//
// A connection is used by one thread at a time (the thread of the SqlThread
// that owns it). It caches its prepared statements and keeps track of the
// tables that its statements have changed, which the database uses to tell
// live queries that their tables changed.
#pragma once

#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/database/sql_statement.h"

struct sqlite3;

namespace quillet {

// Names of tables, as SQL spells them.
using TableSet = QSet<QString>;

// Set once SQLite has found the file damaged (SQLITE_CORRUPT or
// SQLITE_NOTADB) in a statement of any of the connections that share it;
// read and set from any thread.
using DamageMark = std::shared_ptr<std::atomic<bool>>;

class SqlConnection {
 public:
  enum class Access { ReadWrite, ReadOnly, Inspect };

  // Opens the file; ReadWrite creates it when it is missing, ReadOnly needs
  // it to exist and refuses to change data. Inspect is for files that may
  // belong to another program: the file is opened read-only and as
  // immutable, so that nothing in or beside it changes (no journal is rolled
  // back, no -wal or -shm file is made; what only a -wal file holds is not
  // seen). Fails with a
  // DatabaseError "Unable to open the database <path>: <reason>". A failing
  // statement that finds the file damaged sets `damage` (when given).
  SqlConnection(const QString& path, Access access, DamageMark damage = nullptr);
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  const QString& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  // Runs SQL without parameters and without rows (pragmas, BEGIN, schema).
  void exec(const char* sql);
  // Runs a query without parameters that gives one value, e.g. a pragma.
  QString queryValue(const char* sql);

  // The statement for this SQL text, prepared on first use and cached.
  SqlStatement prepare(const char* sql);

  qint64 lastInsertRowId() const;
  // Rows changed by the last insert, update or delete that finished.
  qint64 changes() const;

  // The tables that statements changed rows of since the last call.
  TableSet takeChangedTables();

  // Throws the DatabaseError "Database error in <path>: <reason>" for an
  // SQLite result code of this connection.
  [[noreturn]] void fail(int code) const;

 private:
  friend class SqlStatement;
  void noteWritten(const detail::PreparedStatement& prepared);

  QString path_;
  DamageMark damage_;
  sqlite3* db_ = nullptr;
  // Looked up by the SQL text without copying it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  // Several entries per text only when one statement is used while another
  // use of the same text is still going on.
  std::unordered_map<std::string, std::vector<std::unique_ptr<detail::PreparedStatement>>, TextHash,
                     std::equal_to<>>
      statements_;
  TableSet changedTables_;
};

}  // namespace quillet
