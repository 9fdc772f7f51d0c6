// The mark of the control that has the keyboard focus: a ring two pixels
// wide in the theme's focusMark colour along the control's shape, so that a
// user moving with Tab sees where Space or Enter will act.
//
// Controls drawn by the app call it last in their paintEvent:
//
//   paintFocusMark(painter, this, QRectF(rect()).adjusted(1, 1, -1, -1), 8);
#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace quillet {

// Draws the ring centred on the outline of `shape` (a rectangle with corners
// of `radius`) when `control` has the keyboard focus; nothing otherwise.
void paintFocusMark(QPainter& painter, const QWidget* control, const QRectF& shape, qreal radius);

}  // namespace quillet
