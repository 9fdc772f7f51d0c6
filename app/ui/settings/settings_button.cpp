/*
 * SettingsButton draws its whole face itself: a rounded card-coloured body with a one-pixel
 * border, darkened when pressed and slightly less when hovered or focused, then an optional
 * leading image and the label. sizeHint and paintEvent use the same padding, image-box and gap
 * constants, so the hinted width exactly holds the label, the image slot and the padding on both
 * sides. A button made without a press action is disabled and drawn at reduced opacity.
 */
#include "app/ui/settings/settings_button.h"

#include <QPainter>

#include "app/ui/settings/rounded_fill.h"
#include "app/ui/support/focus_mark.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {
constexpr int kImageBox = 18;
constexpr int kImageGap = 8;
constexpr int kPaddingX = 16;
constexpr int kHeight = 40;
}  // namespace

SettingsButton::SettingsButton(const QString& label, std::function<void()> onPressed,
                               QPixmap leadingImage, QWidget* parent)
    : LabelButton(label, onPressed, &SettingsTheme::buttonLabel, parent),
      leadingImage_(std::move(leadingImage)) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setEnabled(bool(onPressed));
}

QSize SettingsButton::sizeHint() const {
  // For a label 100 pixels wide this gives 132, or 158 with an image (132 + 18 + 8), always 40
  // high.
  int width = QFontMetrics(labelFont()).horizontalAdvance(text()) + 2 * kPaddingX;
  if (!leadingImage_.isNull()) width += kImageBox + kImageGap;
  return {width, kHeight};
}

void SettingsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.45);
  QColor fill = Theme::of(this).settings.card;
  // The pressed state is tested first, so a pressed button that is also hovered takes the darker
  // 110 shade.
  if (isDown())
    fill = fill.darker(110);
  else if (underMouse() || hasFocus())
    fill = fill.darker(104);
  painter.setPen(QPen(Theme::of(this).settings.buttonBorder, 1));
  painter.setBrush(fill);
  // The half-pixel inset puts the one-pixel pen on pixel centres, so the border stays sharp and
  // inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  paintFocusMark(painter, this, QRectF(rect()).adjusted(1, 1, -1, -1), 7.5);

  painter.setFont(labelFont());
  const int textWidth = painter.fontMetrics().horizontalAdvance(text());
  const int contentWidth = textWidth + (leadingImage_.isNull() ? 0 : kImageBox + kImageGap);
  // Centres label plus image, but never starts inside the padding. At width 300 with content 158,
  // x is 71; at width 120, (120 - 158) / 2 is -19 and x is clamped to 16.
  int x = std::max(kPaddingX, (width() - contentWidth) / 2);
  if (!leadingImage_.isNull()) {
    const QRect box(x, (height() - kImageBox) / 2, kImageBox, kImageBox);
    // An image that fits the box is drawn at its own size, a larger one
    // fitted to the box.
    QSizeF drawn = leadingImage_.deviceIndependentSize();
    // A 36 x 24 image becomes 18 x 12; a 12 x 12 one stays 12 x 12.
    if (drawn.width() > kImageBox || drawn.height() > kImageBox)
      drawn.scale(kImageBox, kImageBox, Qt::KeepAspectRatio);
    // Scaled to device pixels and then drawn into the logical rectangle, so the image stays sharp
    // on high-density screens.
    const QPixmap image = leadingImage_.scaled((drawn * devicePixelRatioF()).toSize(),
                                               Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap(
        QRectF(box.x() + (kImageBox - drawn.width()) / 2,
               box.y() + (kImageBox - drawn.height()) / 2, drawn.width(), drawn.height()),
        image, QRectF(image.rect()));
    x += kImageBox + kImageGap;
  }
  painter.setPen(Theme::of(this).settings.buttonLabel.colour);
  // Only half the padding is kept on the right. At width 300 with x at 97, the label gets 300 - 97
  // - 8 = 195 pixels.
  const QString shown = fittedText(painter.fontMetrics(), text(), width() - x - kPaddingX / 2);
  painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace quillet
