#include "app/ui/clip_list/clip_thumbnail_painter.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/clip_list/clip_row_style.h"
#include "app/ui/support/icon_set.h"

namespace quillet {
namespace {

constexpr qreal kRadius = 6;
constexpr qreal kIconSize = 24;

}  // namespace

void ClipThumbnailPainter::paint(QPainter* painter, const QRectF& square, const Clip&,
                                 const ClipRowStyle& style) {
  paintThumbnailPlaceholder(painter, square, QStringLiteral("image"), style);
}

void paintThumbnailPlaceholder(QPainter* painter, const QRectF& square, const QString& iconName,
                               const ClipRowStyle& style) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(square, kRadius, kRadius);
  painter->fillPath(path, style.placeholderBackground);
  const QRectF icon(square.center() - QPointF(kIconSize / 2, kIconSize / 2),
                    QSizeF(kIconSize, kIconSize));
  paintIcon(painter, icon, Icon::outline(iconName), style.placeholderIcon);
  painter->restore();
}

}  // namespace quillet
