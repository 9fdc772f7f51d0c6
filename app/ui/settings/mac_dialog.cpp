#include "app/ui/settings/mac_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/settings/rounded_fill.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {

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
  return look.neutralButton;
}

MacDialogButton::MacDialogButton(const QString& label, std::function<void()> onPressed,
                                 MacDialogButtonKind kind, QWidget* parent)
    : LabelButton(label, std::move(onPressed), &SettingsTheme::dialogButton, parent), kind_(kind) {}

QSize MacDialogButton::sizeHint() const {
  const QFontMetrics metrics(labelFont());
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
  const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  painter.setBrush(currentBackground());
  if (colours.border.alpha() > 0)
    painter.setPen(QPen(colours.border, 0.5));
  else
    painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(box, 7, 7);
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.settings.dialogFocus, 1));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
  }
  painter.setFont(labelFont());
  painter.setPen(colours.label);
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

TrailingWrapLayout::TrailingWrapLayout(QWidget* parent, int spacing)
    : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

TrailingWrapLayout::~TrailingWrapLayout() {
  for (QLayoutItem* item : items_) delete item;
}

void TrailingWrapLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
}

QLayoutItem* TrailingWrapLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* TrailingWrapLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[std::size_t(index)];
  items_.erase(items_.begin() + index);
  return item;
}

QSize TrailingWrapLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (QLayoutItem* item : items_) {
    width += item->sizeHint().width() + (width ? gap_ : 0);
    height = std::max(height, item->sizeHint().height());
  }
  return {width, height};
}

QSize TrailingWrapLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

int TrailingWrapLayout::heightForWidth(int width) const {
  return place(QRect(0, 0, width, 0), false);
}

void TrailingWrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

int TrailingWrapLayout::place(const QRect& rect, bool apply) const {
  // Break the items into lines first, then align each line to the right.
  std::vector<std::vector<QLayoutItem*>> lines(1);
  int lineWidth = 0;
  for (QLayoutItem* item : items_) {
    const int w = item->sizeHint().width();
    if (!lines.back().empty() && lineWidth + gap_ + w > rect.width()) {
      lines.emplace_back();
      lineWidth = 0;
    }
    lineWidth += (lines.back().empty() ? 0 : gap_) + w;
    lines.back().push_back(item);
  }
  int y = rect.y();
  for (const auto& line : lines) {
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : line) {
      width += (width ? gap_ : 0) + item->sizeHint().width();
      height = std::max(height, item->sizeHint().height());
    }
    int x = rect.right() + 1 - width;
    for (QLayoutItem* item : line) {
      const QSize size(std::min(item->sizeHint().width(), rect.width()), item->sizeHint().height());
      if (apply) item->setGeometry(QRect(QPoint(std::max(x, rect.x()), y), size));
      x += size.width() + gap_;
    }
    y += height + gap_;
  }
  return y - gap_ - rect.y();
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
  auto* wrap = new TrailingWrapLayout(row, 8);
  for (MacDialogButton* button : buttons) wrap->addWidget(button);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  row->setSizePolicy(policy);
  column->addWidget(row);
  setContent(content);
}

}  // namespace quillet
