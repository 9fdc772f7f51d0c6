#include "app/ui/support/focus_mark.h"

#include <QPainter>
#include <QWidget>

#include "app/ui/support/theme.h"

namespace quillet {

namespace {
constexpr qreal kWidth = 2;
}  // namespace

void paintFocusMark(QPainter& painter, const QWidget* control, const QRectF& shape, qreal radius) {
  if (!control->hasFocus()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(1);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Theme::of(control).focusMark, kWidth));
  painter.drawRoundedRect(shape, radius, radius);
  painter.restore();
}

}  // namespace quillet
