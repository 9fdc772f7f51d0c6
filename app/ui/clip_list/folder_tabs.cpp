// The folder tabs of the clip list screen over its state: one tab per folder,
// a tap selects it, a long press opens the folder's options, from which it is
// renamed or deleted locally and then in the cloud.
#include <QLineEdit>

#include "app/l10n/app_localizations.h"
#include "app/sync/sync_helper.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/folder_tab.h"
#include "app/ui/clip_list/folder_tab_strip.h"
#include "app/ui/support/alert_dialog.h"
#include "app/util/logger.h"

namespace quillet {
namespace {

// The local write first; the cloud hears of it only once that has succeeded.
Task<void> renameFolder(FolderRepo repo, std::shared_ptr<SyncHelper> sync, Folder renamed) {
  try {
    co_await repo.update(renamed);
  } catch (...) {
    appLogger().error(QStringLiteral("Failed to rename folder: ") +
                      errorWithTrace(std::current_exception()));
    co_return;
  }
  sync->updateFolder(std::move(renamed));
}

Task<void> deleteFolder(FolderRepo repo, std::shared_ptr<SyncHelper> sync, Folder folder) {
  try {
    co_await repo.remove(folder.id());
  } catch (...) {
    appLogger().error(QStringLiteral("Failed to delete folder: ") +
                      errorWithTrace(std::current_exception()));
    co_return;
  }
  sync->deleteFolder(std::move(folder));
}

}  // namespace

QWidget* ClipListPageState::buildFolderTabs(QWidget* parent) {
  auto* strip = new FolderTabStrip(parent);
  // The tabs are made anew when the folders or the selection change; other
  // redraws of the screen leave them (and the strip's offset) alone.
  auto shown = std::make_shared<std::pair<QList<Folder>, std::optional<qint64>>>();
  auto rebuild = [this, strip, shown](bool force) {
    if (!force && shown->first == folders && shown->second == selectedFolderId) return;
    *shown = {folders, selectedFolderId};
    QList<QWidget*> tabs;
    for (const Folder& folder : std::as_const(folders)) {
      auto* tab = new FolderTab(folder, folder.id() == selectedFolderId);
      connect(tab, &FolderTab::tapped, this, [this, id = folder.id()] {
        if (selectedFolderId == id) return;
        selectedFolderId = id;
        Q_EMIT changed();
      });
      connect(tab, &FolderTab::longPressed, this, [this, folder] { showFolderOptions(folder); });
      tabs.append(tab);
    }
    strip->setTabs(tabs);
  };
  connect(this, &ClipListPageState::changed, strip, [rebuild] { rebuild(false); });
  rebuild(true);
  return strip;
}

void ClipListPageState::showFolderOptions(Folder folder) {
  auto* dialog = new AlertDialog(page());
  dialog->setObjectName(QStringLiteral("folderOptionsDialog"));
  dialog->setTitle(folder.name());
  dialog->setBarrierDismissible(true);
  const AppLocalizations& t = texts();
  dialog->addAction(t.rename(), [this, dialog, folder] {
    dialog->accept();
    showRenameFolderDialog(folder);
  });
  dialog->addAction(t.delete_(), Qt::red, [this, dialog, folder] {
    dialog->accept();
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
    if (folderRepo) detach(deleteFolder(*folderRepo, services_->syncHelper, folder));
  });
  dialog->addAction(t.cancel(), Qt::gray, [dialog] { dialog->reject(); });
  dialog->open();
}

void ClipListPageState::showRenameFolderDialog(Folder folder) {
  auto* dialog = new AlertDialog(page());
  dialog->setObjectName(QStringLiteral("renameFolderDialog"));
  const AppLocalizations& t = texts();
  dialog->setTitle(t.renameFolder());
  auto* field = new QLineEdit(folder.name());
  field->setObjectName(QStringLiteral("folderNameField"));
  field->setPlaceholderText(t.folderName());
  dialog->setBody(field);
  dialog->addAction(t.cancel(), Qt::gray, [dialog] { dialog->reject(); });
  dialog->addAction(t.save(), [this, dialog, field, folder] {
    const QString name = field->text().trimmed();
    dialog->accept();
    // A blank name is refused silently: the dialog just closes.
    if (!name.isEmpty() && folderRepo)
      detach(renameFolder(*folderRepo, services_->syncHelper, folder.copyWith(name)));
  });
  dialog->open();
  field->setFocus();
}

}  // namespace quillet
