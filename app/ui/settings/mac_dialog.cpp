/*
 * Draws and sizes the filled dialog buttons, builds the icon-and-text heading, and assembles both
 * into a modal card. Each button looks up its colours by kind in the theme whenever it paints, and
 * blends the pressed tint over its background while it is held down. The frame overrides its
 * inherited dialog style once, in its constructor. setColumn() then stacks the heading above a
 * wrapping row of the buttons and hands that column to the dialog as its content.
 */
#include "app/ui/settings/mac_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/settings/rounded_fill.h"
#include "app/ui/support/focus_mark.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/trailing_row_layout.h"

namespace quillet {

namespace {

// Mixes ink into base channel by channel in proportion to alpha and drops both alphas, so the
// result is opaque; with alpha 0.09, a base channel of 1.0 and an ink channel of 0 give 0.91.
QColor overlay(const QColor& base, const QColor& ink, qreal alpha) {
  return QColor::fromRgbF(base.redF() * (1 - alpha) + ink.redF() * alpha,
                          base.greenF() * (1 - alpha) + ink.greenF() * alpha,
                          base.blueF() * (1 - alpha) + ink.blueF() * alpha);
}

}  // namespace

const DialogButtonColours& macDialogButtonColours(const Theme& theme, MacDialogButtonKind kind) {
  const SettingsTheme& look = theme.settings;
  switch (kind) {
    case MacDialogButtonKind::neutral:
      return look.neutralButton;
    case MacDialogButtonKind::primary:
      return look.primaryButton;
    case MacDialogButtonKind::destructiveSecondary:
      return look.destructiveButton;
    case MacDialogButtonKind::destructivePrimary:
      return look.destructivePrimaryButton;
  }
  // Reached only for a value outside the four named kinds; such a button falls back to the neutral
  // colours.
  return look.neutralButton;
}

MacDialogButton::MacDialogButton(const QString& label, std::function<void()> onPressed,
                                 MacDialogButtonKind kind, QWidget* parent)
    : LabelButton(label, std::move(onPressed), &SettingsTheme::dialogButton, parent), kind_(kind) {}

QSize MacDialogButton::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  // The width is the label's advance plus 13 pixels on each side and the height is the font height
  // plus 10 on each side, each with a floor: an advance of 40 gives max(74, 66) = 74, and an
  // advance of 60 gives 86.
  return {std::max(74, metrics.horizontalAdvance(text()) + 2 * 13),
          std::max(40, metrics.height() + 2 * 10)};
}

QColor MacDialogButton::currentBackground() const {
  const Theme& theme = Theme::of(this);
  const QColor plain = macDialogButtonColours(theme, kind_).background;
  return isDown() ? overlay(plain, theme.settings.dialogPressed, 0.09) : plain;
}

void MacDialogButton::paintEvent(QPaintEvent*) {
  const Theme& theme = Theme::of(this);
  const DialogButtonColours& colours = macDialogButtonColours(theme, kind_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half the 0.5-pixel pen, so the stroke, which is centred on the path, stays inside the
  // widget.
  const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  painter.setBrush(currentBackground());
  // A fully transparent border colour draws no stroke at all.
  if (colours.border.alpha() > 0)
    painter.setPen(QPen(colours.border, 0.5));
  else
    painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(box, 7, 7);
  if (showsFocusMark(this)) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.settings.dialogFocus, 1));
    // The focus ring sits one pixel inside the edge with a radius one smaller, so it follows the
    // outer corner at an even distance.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
  }
  painter.setFont(labelFont());
  painter.setPen(colours.label);
  // The text rectangle uses the same 13 x 10 padding as sizeHint(), and width() - 26 is its width,
  // so a label is elided only when the button is narrower than its hint.
  painter.drawText(rect().adjusted(13, 10, -13, -10), Qt::AlignCenter,
                   fittedText(painter.fontMetrics(), text(), width() - 26));
}

MacDialogHeading::MacDialogHeading(const QString& icon, const QString& title,
                                   const QString& message, const QColor& iconColour,
                                   const QColor& tileColour, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title)), message_(new QLabel(message)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  // Top alignment keeps the tile level with the title when a wrapped message makes the column
  // taller than 48.
  row->addWidget(makeIconTile(icon, 48, 12, tileColour, 27, iconColour), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  const SettingsTheme& look = Theme::of(this).settings;
  setTextStyle(title_, look.dialogTitle);
  title_->setWordWrap(true);
  setTextStyle(message_, look.dialogMessage);
  message_->setWordWrap(true);
  column->addWidget(title_);
  column->addWidget(message_);
  column->addStretch(1);
  row->addLayout(column, 1);
}

MacDialogFrame::MacDialogFrame(QWidget* anchor) : ModalDialog(anchor) {
  const SettingsTheme& look = Theme::of(anchor).settings;
  DialogStyle style = dialogStyle();
  style.background = look.dialogBackground;
  style.radius = 12;
  style.border = look.dialogBorder;
  style.borderWidth = 0.5;
  style.elevation = 18;
  style.shadow = look.dialogShadow;
  style.padding = QMargins(24, 22, 24, 20);
  style.insets = QMargins(32, 32, 32, 32);
  style.maxContentWidth = 410;
  setDialogStyle(style);
}

void MacDialogFrame::setColumn(MacDialogHeading* heading,
                               const std::vector<MacDialogButton*>& buttons) {
  heading_ = heading;
  buttons_ = buttons;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(heading);
  column->addSpacing(24);
  auto* row = new QWidget;
  auto* wrap = new TrailingRowLayout(row, 8, TrailingRowLayout::Overflow::wrap);
  for (MacDialogButton* button : buttons) wrap->addWidget(button);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Height-for-width lets the column give the row the height of as many lines as its buttons wrap
  // into at the dialog's width.
  policy.setHeightForWidth(true);
  row->setSizePolicy(policy);
  column->addWidget(row);
  setContent(content);
}

}  // namespace quillet
