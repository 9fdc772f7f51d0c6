// DatabaseError: a failure of the local database. Its text always names the
// database file, so that a report of it says which file and why:
// "<what> <file>: <reason>".
#pragma once

#include <QString>

#include "core/errors.h"

struct sqlite3;

namespace quillet {

class DatabaseError : public AppError {
 public:
  // sqliteCode: SQLite's result code when the failure came from SQLite, else 0.
  DatabaseError(const QString& what, const QString& file, const QString& reason, int sqliteCode = 0)
      : AppError(what + QLatin1Char(' ') + file + QStringLiteral(": ") + reason),
        file_(file),
        reason_(reason),
        sqliteCode_(sqliteCode) {}
  QString kind() const override { return QStringLiteral("DatabaseError"); }

  const QString& file() const { return file_; }
  const QString& reason() const { return reason_; }
  int sqliteCode() const { return sqliteCode_; }

  // The reason SQLite gives for a result code of the connection, with the
  // operating system's reason added when there is one (a folder that cannot
  // be written, say). db may be null.
  static QString sqliteReason(sqlite3* db, int code);

 private:
  QString file_;
  QString reason_;
  int sqliteCode_;
};

}  // namespace quillet
