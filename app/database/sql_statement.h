// SqlStatement: one use of a prepared SQLite statement.
//
//   auto select = connection.prepare("SELECT name FROM Folder WHERE id = ?1");
//   select.bindInt(1, id);
//   while (select.step()) names << select.text(0);
//
// Values only ever reach SQL through the bind functions. A statement belongs
// to the connection that prepared it and to that connection's thread; when the
// object goes away the statement is reset and goes back to the connection's
// cache. Failures throw DatabaseError naming the database file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace quillet {

class SqlConnection;

namespace detail {
// A compiled statement in a connection's cache, with the tables it writes
// (found out once, when it is compiled).
struct PreparedStatement {
  sqlite3_stmt* statement = nullptr;
  std::vector<QString> writtenTables;
  bool inUse = false;
};
}  // namespace detail

class SqlStatement {
 public:
  SqlStatement(SqlStatement&& other) noexcept;
  SqlStatement& operator=(SqlStatement&&) = delete;
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  ~SqlStatement();

  // Parameters are numbered from 1. The bytes given to bindText must stay
  // valid until the statement is done: they are not copied, which matters
  // for clips of several megabytes.
  SqlStatement& bindNull(int index);
  SqlStatement& bindInt(int index, qint64 value);
  SqlStatement& bindInt(int index, std::optional<qint64> value);
  SqlStatement& bindBool(int index, std::optional<bool> value);
  SqlStatement& bindText(int index, QByteArrayView utf8);
  SqlStatement& bindText(int index, const QByteArray& utf8) {
    return bindText(index, QByteArrayView(utf8));
  }
  SqlStatement& bindText(int index, const std::optional<QByteArrayView>& utf8);

  // Runs to the next row: true when there is one, false when the statement
  // has finished.
  bool step();
  // Runs a statement that gives no rows (an insert, update or delete).
  void run();

  // Columns of the current row, numbered from 0.
  bool isNull(int column) const;
  qint64 int64(int column) const;
  std::optional<qint64> optionalInt(int column) const;
  std::optional<bool> optionalBool(int column) const;
  // The text's UTF-8 bytes; valid until the next step.
  QByteArrayView textView(int column) const;
  std::optional<QByteArray> optionalText(int column) const;
  QString text(int column) const;

 private:
  friend class SqlConnection;
  SqlStatement(SqlConnection* connection, detail::PreparedStatement* prepared);
  void check(int code) const;

  SqlConnection* connection_;
  detail::PreparedStatement* prepared_;  // null once moved from
  sqlite3_stmt* statement_;
};

}  // namespace quillet
