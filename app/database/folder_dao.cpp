/*
 * Stores, deletes and reads rows of the Folder table. Each write goes through writeWhileCurrent as
 * one write transaction whose single statement runs on the writer connection; reads run on a
 * reader connection. foldersStream watches only the Folder table and reads it with allFolders.
 */
#include "app/database/folder_dao.h"

#include "app/database/live_query.h"
#include "app/model/auto_key.h"
#include "app/util/utf8.h"

namespace quillet {

namespace {

// A null id makes SQLite choose the next free key.
constexpr const char* kPut =
    "INSERT INTO Folder (id, name, \"order\") VALUES (?1, ?2, ?3) "
    "ON CONFLICT (id) DO UPDATE SET name = excluded.name, \"order\" = excluded.\"order\"";
constexpr const char* kDelete = "DELETE FROM Folder WHERE id = ?1";
constexpr const char* kSelectById = "SELECT id, name, \"order\" FROM Folder WHERE id = ?1";
// Sorting ties in order by id keeps the list order stable between reads.
constexpr const char* kSelectAll = "SELECT id, name, \"order\" FROM Folder ORDER BY \"order\", id";

// A missing name reads as the empty text, a missing order as 0.
Folder readFolder(const SqlStatement& row) {
  return Folder(row.int64(0), row.text(1), row.optionalInt(2).value_or(0));
}

void put(SqlConnection& connection, const Folder& folder) {
  const QByteArray name = encodeUtf8(folder.name());
  auto statement = connection.prepare(kPut);
  // A folder carrying the marker binds NULL so SQLite assigns the key; any other id hits the ON
  // CONFLICT clause when stored, which overwrites name and order in place.
  if (folder.id() == kAutoKeyMarker)
    statement.bindNull(1);
  else
    statement.bindInt(1, folder.id());
  statement.bindText(2, name).bindInt(3, folder.order());
  statement.run();
}

QList<Folder> allFolders(SqlConnection& connection) {
  QList<Folder> folders;
  auto select = connection.prepare(kSelectAll);
  while (select.step()) folders.append(readFolder(select));
  return folders;
}

}  // namespace

Task<void> FolderDao::insert(Folder folder, IsCurrent isCurrent) {
  co_await writeWhileCurrent(
      *database_,
      [folder](WriteTransaction& transaction) -> Task<void> {
        co_await transaction.run([folder](SqlConnection& connection) { put(connection, folder); });
      },
      std::move(isCurrent));
}

Task<void> FolderDao::update(Folder folder, IsCurrent isCurrent) {
  // The upsert in kPut covers both a new and a stored id, so update needs no statement of its own.
  co_await insert(std::move(folder), std::move(isCurrent));
}

Task<void> FolderDao::remove(qint64 folderId, IsCurrent isCurrent) {
  co_await writeWhileCurrent(
      *database_,
      [folderId](WriteTransaction& transaction) -> Task<void> {
        co_await transaction.run([folderId](SqlConnection& connection) {
          // An id with no row deletes nothing and still succeeds.
          connection.prepare(kDelete).bindInt(1, folderId).run();
        });
      },
      std::move(isCurrent));
}

Task<std::optional<Folder>> FolderDao::getById(qint64 folderId) {
  co_return co_await database_->read([folderId](SqlConnection& connection) {
    auto select = connection.prepare(kSelectById);
    select.bindInt(1, folderId);
    // ON CONFLICT (id) needs id to be unique, so at most one row comes back; none gives nullopt.
    return select.step() ? std::optional<Folder>(readFolder(select)) : std::nullopt;
  });
}

Stream<QList<Folder>> FolderDao::foldersStream() {
  return watchQuery<QList<Folder>>(database_, {QStringLiteral("Folder")}, allFolders);
}

}  // namespace quillet
