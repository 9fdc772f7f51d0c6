// FolderTabs: the folder tab strip of the clip list screen over its state.
//
// One FolderTab per folder of the state's `folders`, in order, the one of
// `selectedFolderId` selected. The tabs are made anew when the folders or the
// selection change; other redraws of the screen leave them (and the strip's
// scroll offset) alone. A tap selects the tab's folder (the state's
// selectFolder()); holding the press opens the folder's options. The options
// and the rename dialogs, which the state's showFolderOptions() and
// showRenameFolderDialog() open, are made here too; what they choose goes
// back to the state (renameFolder(), deleteFolder()).
#pragma once

#include "app/model/folder.h"
#include "app/ui/clip_list/folder_tab_strip.h"

namespace quillet {

class ClipListPageState;

class FolderTabs : public FolderTabStrip {
  Q_OBJECT

 public:
  // The strip over `state`, which must outlive it.
  FolderTabs(ClipListPageState& state, QWidget* parent);

  // The options of a folder over the state's page: Rename (opens the rename
  // dialog), Delete, Cancel; a tap beside it closes it.
  static void showFolderOptions(ClipListPageState& state, Folder folder);
  // The rename dialog of a folder: a field holding its name; Save renames it
  // to the trimmed text (a blank one is ignored), Cancel leaves it.
  static void showRenameFolderDialog(ClipListPageState& state, Folder folder);

 private:
  // Makes the tabs when the folders or the selection differ from the shown
  // ones, or always when `force`.
  void rebuild(bool force);

  ClipListPageState& state_;
  QList<Folder> shownFolders_;
  std::optional<qint64> shownSelection_;
};

}  // namespace quillet
