/*
 * Paints an on/off switch on top of QAbstractButton, which does the checking, toggling and
 * signals. Each paint takes the switch's own colours, or the theme's switches when none are set,
 * so a theme change shows at the next repaint. The checked state puts the thumb at the track's
 * right end, pressing enlarges it, and hover, press or focus add a tinted disc around it.
 */
#include "app/ui/support/switch.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/support/focus_mark.h"

namespace quillet {

namespace {

constexpr QSizeF kTrack(52, 32);
constexpr qreal kOutline = 2;
constexpr qreal kThumbOn = 24;
constexpr qreal kThumbOff = 16;
constexpr qreal kThumbPressed = 28;
// The focus mark's distance from the track.
constexpr qreal kFocusGap = 3;

}  // namespace

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);  // repaint as the pointer comes and goes
  // Tab focus only: clicking turns the switch without taking the focus from another control.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::setColours(const SwitchColours& colours) {
  colours_ = colours;
  update();
}

QSize Switch::sizeHint() const {
  // Room for the hover disc around the thumb at either end.
  return {60, 40};
}

bool Switch::hitButton(const QPoint& position) const {
  return rect().contains(position);
}

void Switch::paintEvent(QPaintEvent*) {
  const SwitchColours& colours = colours_ ? *colours_ : Theme::of(this).switches;
  const bool on = isChecked();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.38);

  // The track is centred: at the 60 x 40 size hint it spans (4, 4) to (56, 36), so the thumb's
  // centre is (20, 20) off and (40, 20) on, and a 20-pixel disc just fits.
  const QRectF track(QPointF((width() - kTrack.width()) / 2, (height() - kTrack.height()) / 2),
                     kTrack);
  QPainterPath trackShape;
  // Inset by half the outline so the stroke stays inside the track; 52 x 32 becomes 50 x 30, with
  // corner radius 15.
  const QRectF trackInside =
      track.adjusted(kOutline / 2, kOutline / 2, -kOutline / 2, -kOutline / 2);
  trackShape.addRoundedRect(trackInside, trackInside.height() / 2, trackInside.height() / 2);
  painter.fillPath(trackShape, on ? colours.trackOn : colours.trackOff);
  painter.strokePath(trackShape, QPen(on ? colours.outlineOn : colours.outlineOff, kOutline));

  const qreal thumb = isDown() ? kThumbPressed : on ? kThumbOn : kThumbOff;
  const qreal centreX = on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
  const QPointF centre(centreX, track.center().y());
  if ((underMouse() || isDown() || hasFocus()) && isEnabled()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.overlay);
    painter.drawEllipse(centre, colours.overlayRadius, colours.overlayRadius);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? colours.thumbOn : colours.thumbOff);
  painter.drawEllipse(centre, thumb / 2, thumb / 2);
  const QRectF ring = track.adjusted(-kFocusGap, -kFocusGap, kFocusGap, kFocusGap);
  paintFocusMark(painter, this, ring, ring.height() / 2);
}

}  // namespace quillet
