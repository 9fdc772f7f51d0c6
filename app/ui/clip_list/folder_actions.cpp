// The state's operations on the folders that the folder tabs and their
// dialogs ask for: selecting, renaming and deleting a folder, locally first
// and then in the cloud.
#include "app/sync/sync_helper.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/util/logger.h"

namespace quillet {
namespace {

// The local write first; the cloud hears of it only once that has succeeded.
Task<void> renameStoredFolder(FolderRepo store, std::shared_ptr<SyncHelper> sync, Folder renamed) {
  try {
    co_await store.update(renamed);
  } catch (...) {
    appLogger().error(QStringLiteral("Failed to rename folder: ") +
                      errorWithTrace(std::current_exception()));
    co_return;
  }
  sync->updateFolder(std::move(renamed));
}

Task<void> deleteStoredFolder(FolderRepo store, std::shared_ptr<SyncHelper> sync, Folder folder) {
  try {
    co_await store.remove(folder.id());
  } catch (...) {
    appLogger().error(QStringLiteral("Failed to delete folder: ") +
                      errorWithTrace(std::current_exception()));
    co_return;
  }
  sync->deleteFolder(std::move(folder));
}

}  // namespace

void ClipListPageState::selectFolder(qint64 id) {
  if (selectedFolderId == id) return;
  selectedFolderId = id;
  Q_EMIT changed();
}

void ClipListPageState::renameFolder(Folder folder, const QString& name) {
  // A blank name is refused silently: the dialog just closes.
  if (!name.isEmpty() && folderRepo)
    detach(renameStoredFolder(*folderRepo, services_->syncHelper, folder.copyWith(name)));
}

void ClipListPageState::deleteFolder(Folder folder) {
  // The selection moves at once to the first other folder, not to a
  // neighbour of the deleted tab; the tab itself goes when the folder list
  // delivers the change.
  if (selectedFolderId == folder.id()) {
    selectedFolderId.reset();
    for (const Folder& other : std::as_const(folders)) {
      if (other.id() != folder.id()) {
        selectedFolderId = other.id();
        break;
      }
    }
    Q_EMIT changed();
  }
  if (folderRepo) detach(deleteStoredFolder(*folderRepo, services_->syncHelper, folder));
}

}  // namespace quillet
