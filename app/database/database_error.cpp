#include "app/database/database_error.h"

#include <sqlite3.h>

#include <cstring>

namespace quillet {

QString DatabaseError::sqliteReason(sqlite3* db, int code) {
  // sqlite3_errmsg() describes the last failure of the connection; without a
  // connection (sqlite3_open_v2 could not even allocate one) only the code
  // is left to describe it.
  QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  const int systemError = db ? sqlite3_system_errno(db) : 0;
  const int primary = code & 0xff;
  if (systemError != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
                           primary == SQLITE_READONLY || primary == SQLITE_FULL)) {
    reason += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(systemError)) +
              QLatin1Char(')');
  }
  return reason;
}

}  // namespace quillet
