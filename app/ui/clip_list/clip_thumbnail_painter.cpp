/*
 * The default paint ignores the clip and always draws the placeholder state in the style's
 * placeholder colours, so it never calls requestRepaint().
 */
#include "app/ui/clip_list/clip_thumbnail_painter.h"

#include "app/ui/clip_list/clip_row_style.h"
#include "app/ui/image/thumbnail_picture.h"

namespace quillet {

void ClipThumbnailPainter::paint(QPainter* painter, const QRectF& square, const Clip&,
                                 const ClipRowStyle& style) {
  ThumbnailPicture::paintPlaceholder(painter, square, ThumbnailPicture::State::kPlaceholder,
                                     style.placeholderBackground, style.placeholderIcon);
}

}  // namespace quillet
