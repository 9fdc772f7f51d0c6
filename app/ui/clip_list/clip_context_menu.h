// ClipContextMenu: the context menu of a clip row, over the clip list
// screen's state.
//
// Its items, in order: Copy; Pin or Unpin, with a thumbtack (filled when the
// clip is pinned); Open Link, when the clip's text holds a link; Edit, for a
// text clip; Move to folder, when there are folders; Delete. The choice is
// acted on once the menu has closed, through the state (copy(), openUrl(),
// editClip(), showMoveToFolderDialog(), its clip store). The menu deletes
// itself when it closes.
//
// The move-to-folder dialog, which the state's showMoveToFolderDialog()
// opens, is made here too: one row per folder, a check beside the clip's
// folder; a tap on a row moves the clip there.
#pragma once

#include <QMenu>

#include "app/model/clip.h"

class QPoint;
class QRect;
class QSize;

namespace quillet {

class ClipListPageState;

// Where a row's context menu of that size opens: its top-left corner at the
// pointer (global coordinates), moved back inside the window (global
// geometry; none when empty) so that it keeps 8 pixels from the window's
// edges.
QPoint contextMenuPosition(const QPoint& pointer, const QSize& menu, const QRect& window);

class ClipContextMenu : public QMenu {
  Q_OBJECT

 public:
  // The menu of row `index`, showing `clip`, over `state`, which must outlive
  // it; a child of the state's page.
  ClipContextMenu(ClipListPageState& state, Clip clip, int index);

  // Opens the menu at the global pointer position, kept inside the window.
  void popupAt(const QPoint& globalPosition);

  // The move-to-folder dialog of the clip over the state's page.
  static void showMoveToFolderDialog(ClipListPageState& state, Clip clip);
};

}  // namespace quillet
