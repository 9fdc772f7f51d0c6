// FolderRepo: the folder store of the screens and the cloud observers. It
// forwards each operation to its FolderDao, the SQL behind it (folder_dao.h).
// Folder writes never call the cloud: the screens follow a rename or a delete
// with SyncHelper themselves.
#pragma once

#include <QList>

#include <memory>
#include <optional>

#include "app/database/database.h"
#include "app/database/folder_dao.h"
#include "app/model/folder.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

class FolderRepo {
 public:
  explicit FolderRepo(std::shared_ptr<Database> database)
      : database_(database), folderDao_(std::move(database)) {}

  const std::shared_ptr<Database>& database() const { return database_; }
  FolderDao& folderDao() { return folderDao_; }

  Task<void> insert(Folder folder, IsCurrent isCurrent = {}) {
    return folderDao_.insert(std::move(folder), std::move(isCurrent));
  }
  Task<void> update(Folder folder, IsCurrent isCurrent = {}) {
    return folderDao_.update(std::move(folder), std::move(isCurrent));
  }
  Task<void> remove(qint64 folderId, IsCurrent isCurrent = {}) {
    return folderDao_.remove(folderId, std::move(isCurrent));
  }
  Task<std::optional<Folder>> getById(qint64 folderId) { return folderDao_.getById(folderId); }
  Stream<QList<Folder>> foldersStream() { return folderDao_.foldersStream(); }

 private:
  std::shared_ptr<Database> database_;
  FolderDao folderDao_;
};

}  // namespace quillet
