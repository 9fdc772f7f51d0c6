// ClipListRows: the list area of the clip list screen over its state.
//
// A ClipListArea (clip_list_area.h) whose model follows the state's live
// list, whose filter is the state's search text and selected folder, and whose
// rows are drawn by the state's row delegate (buildClipItem()). At every
// redraw of the state it shows the area's state for the live list (nothing
// attached, waiting, an error, the rows) and the hovered and the copied row.
// Until the live list has held the whole history, a filter that leaves no
// row among its first rows shows the spinner, not the empty illustration.
//
// What the user does goes back to the state: hover, the rows moving the
// hovered and the copied row with their clips, and the end of the done mark
// set its row indexes; a tap, a double tap, the copy button, a link, a
// thumbnail and a secondary press call handleClipTap(), openClipDetail(),
// copy(), openUrl(), showImagePreview() and showContextMenu().
#pragma once

#include "app/image/image_load.h"
#include "app/ui/clip_list/clip_list_area.h"

namespace quillet {

class ClipListPageState;

class ClipListRows : public ClipListArea {
  Q_OBJECT

 public:
  // The area over `state`, which must outlive it; image rows load their
  // thumbnails through `thumbnails`.
  ClipListRows(ClipListPageState& state, ImageLoad thumbnails, QWidget* parent);

 private:
  // The area's state, the filter and the two row indexes, from the state.
  void redraw();
  // A new value of the live list (a missing value is an empty list).
  void takeList();

  ClipListPageState& state_;
};

}  // namespace quillet
