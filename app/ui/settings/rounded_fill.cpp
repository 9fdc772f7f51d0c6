/*
 * Paints a widget as one antialiased rounded rectangle with no outline, and builds fixed-size icon
 * tiles from it with the icon centred by a margin-free layout. It also applies a settings text
 * style to fonts and labels.
 */
#include "app/ui/settings/rounded_fill.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/theme.h"

namespace quillet {

RoundedFill::RoundedFill(const QColor& colour, qreal radius, QWidget* parent)
    : QWidget(parent), colour_(colour), radius_(radius) {}

void RoundedFill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

RoundedFill* makeIconTile(const QString& icon, int side, qreal radius, const QColor& tile,
                          qreal iconSize, const QColor& iconColour) {
  auto* box = new RoundedFill(tile, radius);
  // The fixed size keeps the tile square at side pixels, whatever space the surrounding layout
  // offers.
  box->setFixedSize(side, side);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new DoDovuView(Icon::outline(icon), iconSize, iconColour, box), 0,
                    Qt::AlignCenter);
  return box;
}

// With a width of 100, a text whose advance is 100 comes back whole, and one whose advance is 101
// is elided.
QString fittedText(const QFontMetrics& metrics, const QString& text, int width) {
  // elidedText() cuts a text whose advance equals the width exactly.
  if (metrics.horizontalAdvance(text) <= width) return text;
  return metrics.elidedText(text, Qt::ElideRight, width);
}

QFont styledFont(const QFont& base, const SettingsText& style) {
  QFont font = base;
  font.setPixelSize(style.pixelSize);
  font.setWeight(style.weight);
  return font;
}

void setTextStyle(QWidget* widget, const SettingsText& style) {
  widget->setFont(styledFont(widget->font(), style));
  // When the style's colour is invalid, the widget's palette is left untouched, so it keeps its
  // inherited text colour.
  if (!style.colour.isValid()) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, style.colour);
  widget->setPalette(palette);
}

}  // namespace quillet
