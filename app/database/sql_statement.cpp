/*
 * Wraps one use of a cached prepared statement. The constructor marks the cache entry in use, so
 * prepare() hands out another entry for the same text while this one is active. The destructor
 * resets the entry and gives it back. Each bind goes through check(), which throws through the
 * connection's fail(). step() reports the tables this statement changed only once the statement
 * has finished.
 */
#include "app/database/sql_statement.h"

#include <sqlite3.h>

#include <utility>

#include "app/database/sql_connection.h"

namespace quillet {

SqlStatement::SqlStatement(SqlConnection* connection, detail::PreparedStatement* prepared)
    : connection_(connection), prepared_(prepared), statement_(prepared->statement) {
  prepared_->inUse = true;
}

// The moved-from object ends with a null prepared_, so only one destructor releases the entry.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : connection_(other.connection_),
      prepared_(std::exchange(other.prepared_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)) {}

SqlStatement::~SqlStatement() {
  if (!prepared_) return;
  // Reset at once: a statement left mid-way would keep its read snapshot
  // (and, in WAL mode, keep the log from being checkpointed).
  sqlite3_reset(statement_);
  // The next use of this cached entry then starts with every parameter NULL. It does not keep this
  // use's values, which include pointers to caller bytes that may be gone.
  sqlite3_clear_bindings(statement_);
  prepared_->inUse = false;
}

void SqlStatement::check(int code) const {
  if (code != SQLITE_OK) connection_->fail(code);
}

SqlStatement& SqlStatement::bindNull(int index) {
  check(sqlite3_bind_null(statement_, index));
  return *this;
}

SqlStatement& SqlStatement::bindInt(int index, qint64 value) {
  check(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

SqlStatement& SqlStatement::bindInt(int index, std::optional<qint64> value) {
  return value ? bindInt(index, *value) : bindNull(index);
}

SqlStatement& SqlStatement::bindBool(int index, std::optional<bool> value) {
  // True is stored as 1 and false as 0; optionalBool reads any nonzero value back as true.
  return value ? bindInt(index, qint64(*value ? 1 : 0)) : bindNull(index);
}

SqlStatement& SqlStatement::bindText(int index, QByteArrayView utf8) {
  // SQLite binds NULL for a null pointer, even with length 0: an empty text
  // must still point somewhere.
  const char* data = utf8.data() ? utf8.data() : "";
  check(sqlite3_bind_text64(statement_, index, data, sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                            SQLITE_UTF8));
  return *this;
}

SqlStatement& SqlStatement::bindText(int index, const std::optional<QByteArrayView>& utf8) {
  return utf8 ? bindText(index, *utf8) : bindNull(index);
}

bool SqlStatement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code != SQLITE_DONE) connection_->fail(code);
  // This is reached only on SQLITE_DONE, when changes() counts this statement's rows. A failing
  // step throws before it, so nothing is noted for that step.
  connection_->noteWritten(*prepared_);
  return false;
}

void SqlStatement::run() {
  while (step()) {
  }
}

bool SqlStatement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

qint64 SqlStatement::int64(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::optional<qint64> SqlStatement::optionalInt(int column) const {
  if (isNull(column)) return std::nullopt;
  return int64(column);
}

std::optional<bool> SqlStatement::optionalBool(int column) const {
  if (isNull(column)) return std::nullopt;
  return int64(column) != 0;
}

QByteArrayView SqlStatement::textView(int column) const {
  // sqlite3_column_text first, then _bytes: that order gives the length of
  // the UTF-8 form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int bytes = sqlite3_column_bytes(statement_, column);
  // A NULL column gives a null pointer and an empty view; optionalText checks isNull first to tell
  // NULL from empty text.
  return text ? QByteArrayView(text, bytes) : QByteArrayView();
}

std::optional<QByteArray> SqlStatement::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return textView(column).toByteArray();
}

QString SqlStatement::text(int column) const {
  return QString::fromUtf8(textView(column));
}

}  // namespace quillet
