/*
 * Draws a full-width strip filled with the theme's divider colour, fixed at the theme's thickness
 * rounded up; the height is fixed again whenever the widget changes parent.
 */
#include "app/ui/support/divider.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

#include "app/ui/support/theme.h"

namespace quillet {

Divider::Divider(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

QSize Divider::sizeHint() const {
  // For example, a thickness of 0.5 gives ceil(0.5) = 1 pixel.
  return {1, int(std::ceil(Theme::of(this).dividerThickness))};
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::of(this).divider);
}

void Divider::changeEvent(QEvent* event) {
  // Put under another root: that root's theme decides the thickness.
  if (event->type() == QEvent::ParentChange) setFixedHeight(sizeHint().height());
  QWidget::changeEvent(event);
}

}  // namespace quillet
