/*
 * SettingsCard stacks rows one under another with no spacing and paints a rounded, bordered card
 * behind them. Rows and dividers appear in the order addRow and addDivider are called. The
 * one-pixel margin keeps each row off the border.
 */
#include "app/ui/settings/settings_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/support/divider.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {
constexpr qreal kRadius = 12;
}

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
  // The border's pixel is kept free, so rows never paint over the rounded edge.
  column_->setContentsMargins(1, 1, 1, 1);
  column_->setSpacing(0);
}

void SettingsCard::addRow(QWidget* row) {
  column_->addWidget(row);
}

void SettingsCard::addDivider() {
  column_->addWidget(makeIndentedDivider());
}

void SettingsCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the one-pixel pen on the outermost pixels.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(Theme::of(this).settings.cardBorder, 1));
  painter.setBrush(Theme::of(this).settings.card);
  painter.drawRoundedRect(box, kRadius, kRadius);
}

// Wraps a Divider in a box with 16-pixel left and right margins, which produces the indent.
QWidget* makeIndentedDivider(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(16, 0, 16, 0);
  layout->addWidget(new Divider(box));
  return box;
}

}  // namespace quillet
