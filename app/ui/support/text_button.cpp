/*
 * Paints a flat text button: only its label, over a pill-shaped tint of its colour while pressed
 * (alpha 26), or while hovered or showing the focus mark (alpha 20). The colour is read at every
 * paint, so a button without one follows the WindowText of the palette it inherits. A disabled
 * button draws its label in the theme's mutedText instead.
 */
#include "app/ui/support/text_button.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/support/focus_mark.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {

constexpr int kHorizontalPadding = 12;
constexpr int kMinHeight = 40;
constexpr int kMinWidth = 64;

}  // namespace

TextButton::TextButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);  // repaint as the pointer comes and goes
  setFocusPolicy(Qt::StrongFocus);
  QFont label = font();
  label.setWeight(QFont::Medium);
  setFont(label);
}

TextButton::TextButton(const QString& text, const QColor& colour, QWidget* parent)
    : TextButton(text, parent) {
  colour_ = colour;
}

QColor TextButton::colour() const {
  return colour_.value_or(palette().color(QPalette::WindowText));
}

void TextButton::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

QSize TextButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  // The label plus 12 pixels on each side and 16 in height, but at least 64 x 40: a label 30
  // pixels wide and 17 high gives max(64, 54) x max(40, 33) = 64 x 40.
  return {std::max(kMinWidth, text.width() + 2 * kHorizontalPadding),
          std::max(kMinHeight, text.height() + 16)};
}

void TextButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int overlayAlpha = isDown() ? 26 : (underMouse() || showsFocusMark(this)) ? 20 : 0;
  if (overlayAlpha > 0) {
    QColor overlay = colour();
    overlay.setAlpha(overlayAlpha);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(shape, overlay);
  }
  QColor label = colour();
  if (!isEnabled()) label = Theme::of(this).mutedText;
  painter.setPen(label);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace quillet
