// The preview of an image clip, opened from a row (clip_detail.cpp).
#include "app/image/image_load.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/image/image_preview_dialog.h"

namespace quillet {

void ClipListPageState::showImagePreview(Clip clip) {
  // The dialog opens over the page's window; without a page there is none.
  if (page_ == nullptr) return;
  showImagePreviewDialog(page_, originalLoad(imageServices()), std::move(clip));
}

}  // namespace quillet
