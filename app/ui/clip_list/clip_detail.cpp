// What a tap and a double tap on a row open. Kept apart from the other clip
// actions because it reaches the preview dialog, which lives with the image
// thumbnail.
#include "app/ui/clip_list/clip_list_page_state.h"

namespace quillet {

void ClipListPageState::handleClipTap(Clip clip, int index) {
  if (openDetailOnTap)
    openClipDetail(std::move(clip));
  else
    detach(copy(std::move(clip), index));
}

void ClipListPageState::openClipDetail(Clip clip) {
  if (clip.isImage())
    showImagePreview(std::move(clip));
  else
    editClip(std::move(clip));
}

}  // namespace quillet
