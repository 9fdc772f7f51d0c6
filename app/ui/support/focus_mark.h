// The mark of the control that has the keyboard focus: a ring two pixels
// wide in the theme's focusMark colour along the control's shape, so that a
// user moving with Tab sees where Space or Enter will act.
//
// Controls drawn by the app call it last in their paintEvent:
//
//   paintFocusMark(painter, this, QRectF(rect()).adjusted(1, 1, -1, -1), 8);
//
// The mark is for the keyboard: a control shows it when the focus came to it
// by Tab, Backtab or a shortcut, or was put there by the program (a page
// that opens, a dialog, a section built anew) while the user's last input
// was a key. Focus that follows a click, or that the program moves after a
// click (the settings opened from the menu with the mouse), stays unmarked,
// as a good desktop program does. A root application watches the input for
// this (watchFocusMarks); without a watcher no control is marked.
#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace quillet {

// Whether `control` has the focus and the user should see it (see above).
bool showsFocusMark(const QWidget* control);

// Draws the ring centred on the outline of `shape` (a rectangle with corners
// of `radius`) when showsFocusMark(control); nothing otherwise.
void paintFocusMark(QPainter& painter, const QWidget* control, const QRectF& shape, qreal radius);

// Starts watching the application's input and focus changes for
// showsFocusMark, for as long as `owner` lives. Every root application calls
// it; more watchers than one agree.
void watchFocusMarks(QWidget* owner);

}  // namespace quillet
