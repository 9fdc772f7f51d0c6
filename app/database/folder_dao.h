// FolderDao: the folder table of the local database.
//
// A folder's id is its record key. Storing a folder replaces the stored
// folder with that key; a folder carrying the automatic-key marker gets the
// next free key. (The key is written back into the folder value in the sense
// that every folder read back carries its key; the value passed in is the
// caller's own copy and stays as it was.) Folder writes never call the cloud
// sync. Writes with an isCurrent are guarded (writeWhileCurrent).
#pragma once

#include <QList>

#include <memory>
#include <optional>

#include "app/database/database.h"
#include "app/database/write_while_current.h"
#include "app/model/folder.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

class FolderDao {
 public:
  explicit FolderDao(std::shared_ptr<Database> database) : database_(std::move(database)) {}

  // Stores the folder under its id, replacing the folder stored with that id.
  Task<void> insert(Folder folder, IsCurrent isCurrent = {});
  // The same as insert.
  Task<void> update(Folder folder, IsCurrent isCurrent = {});
  // Deletes the folder with that id, if there is one. Clips that name it keep
  // their folderId. ("delete" is a C++ keyword.)
  Task<void> remove(qint64 folderId, IsCurrent isCurrent = {});
  // The folder stored with that id, or nullopt.
  Task<std::optional<Folder>> getById(qint64 folderId);
  // The live list of all folders by order, then by id. Emits at once when
  // listened to and after each committed change of the folders.
  Stream<QList<Folder>> foldersStream();

 private:
  std::shared_ptr<Database> database_;
};

}  // namespace quillet
