// The state's operations that build or open a piece of the screen: each hands
// over to the widget class of that piece.
#include "app/ui/clip_list/clip_context_menu.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/clip_list_rows.h"
#include "app/ui/clip_list/clip_row_delegate.h"
#include "app/ui/clip_list/folder_tabs.h"
#include "app/ui/clip_list/search_bar.h"

namespace quillet {

// The search bar widget gets the state itself, so what the user types reaches the state directly.
QWidget* ClipListPageState::buildSearchBar(QWidget* parent) {
  return new SearchBar(*this, parent);
}

void ClipListPageState::clearAll() {
  SearchBar::showClearAllDialog(*this);
}

QWidget* ClipListPageState::buildFolderTabs(QWidget* parent) {
  return new FolderTabs(*this, parent);
}

void ClipListPageState::showFolderOptions(Folder folder) {
  FolderTabs::showFolderOptions(*this, std::move(folder));
}

void ClipListPageState::showRenameFolderDialog(Folder folder) {
  FolderTabs::showRenameFolderDialog(*this, std::move(folder));
}

// Image rows load their thumbnails through the loader taken from the state's image services.
QWidget* ClipListPageState::buildClipList(QWidget* parent) {
  return new ClipListRows(*this, thumbnailLoad(imageServices()), parent);
}

// ClipListRows passes no parent here and reparents the delegate to itself afterwards.
QAbstractItemDelegate* ClipListPageState::buildClipItem(QObject* parent) {
  return new ClipRowDelegate(parent);
}

// The menu is created with the clip and its row index, then popped up at the screen position of
// the secondary press.
void ClipListPageState::showContextMenu(const QPoint& globalPosition, Clip clip, int index) {
  (new ClipContextMenu(*this, std::move(clip), index))->popupAt(globalPosition);
}

void ClipListPageState::showMoveToFolderDialog(Clip clip) {
  ClipContextMenu::showMoveToFolderDialog(*this, std::move(clip));
}

}  // namespace quillet
