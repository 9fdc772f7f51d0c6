/*
 * Resolves an icon's size and colour through three levels: the widget's own values, then
 * icon-theme overrides stored as a dynamic property on the widget or an ancestor, then the root
 * Theme::icons. The resolved icon is drawn centred. The fixed size follows the resolved size and
 * is refreshed on reparenting only when no own size was given.
 */
#include "app/ui/support/do_dovu_view.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace quillet {

namespace {

constexpr char kIconThemeProperty[] = "quilletIconTheme";
constexpr qreal kDefaultSize = 24;

}  // namespace

void setIconTheme(QWidget* subtree, const IconTheme& iconTheme) {
  subtree->setProperty(kIconThemeProperty, QVariant::fromValue(iconTheme));
}

IconTheme iconThemeOf(const QWidget* widget) {
  IconTheme result;
  // The walk starts at the widget itself and goes up, and each field keeps the first value found.
  // A parent that sets only a colour, under a grandparent that sets size 20 and another colour,
  // gives size 20 with the parent's colour.
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    const QVariant value = at->property(kIconThemeProperty);
    if (!value.isValid()) continue;
    const auto set = value.value<IconTheme>();
    if (!result.size) result.size = set.size;
    if (!result.colour) result.colour = set.colour;
  }
  const IconTheme& theme = Theme::of(widget).icons;
  if (!result.size) result.size = theme.size;
  if (!result.colour) result.colour = theme.colour;
  return result;
}

DoDovuView::DoDovuView(Icon icon, std::optional<qreal> size, std::optional<QColor> colour,
                       QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), size_(size), colour_(colour) {
  updateFixedSize();
}

void DoDovuView::setIcon(const Icon& icon) {
  // Neither the icon nor the colour affects the fixed size, so a repaint is enough.
  icon_ = icon;
  update();
}

void DoDovuView::setColour(std::optional<QColor> colour) {
  colour_ = colour;
  update();
}

qreal DoDovuView::effectiveSize() const {
  if (size_) return *size_;
  // 24 and black apply only when the root theme also leaves the field empty.
  return iconThemeOf(this).size.value_or(kDefaultSize);
}

QColor DoDovuView::effectiveColour() const {
  if (colour_) return *colour_;
  return iconThemeOf(this).colour.value_or(QColor(Qt::black));
}

QSize DoDovuView::sizeHint() const {
  const int side = int(std::ceil(effectiveSize()));
  return {side, side};
}

void DoDovuView::updateFixedSize() {
  setFixedSize(sizeHint());
}

void DoDovuView::changeEvent(QEvent* event) {
  // A size taken from the surroundings changes with them.
  if (event->type() == QEvent::ParentChange && !size_) updateFixedSize();
  QWidget::changeEvent(event);
}

void DoDovuView::paintEvent(QPaintEvent*) {
  const qreal size = effectiveSize();
  QPainter painter(this);
  // The square keeps the exact, possibly fractional size. For example, size 18.5 gives a 19-pixel
  // widget, and the square starts at 0.25.
  const QRectF square((width() - size) / 2, (height() - size) / 2, size, size);
  paintIcon(&painter, square, icon_, effectiveColour());
}

}  // namespace quillet
