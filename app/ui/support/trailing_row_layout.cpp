/*
 * Lays its items out right-aligned, breaking them over more lines when the width is short.
 * heightForWidth() and setGeometry() both go through place(), so the height reported for a width
 * is the height the items take at that width. Only setGeometry() moves the items. The layout owns
 * the items in items_, in the order they were added.
 */
#include "app/ui/support/trailing_row_layout.h"

#include <algorithm>

namespace quillet {

TrailingRowLayout::TrailingRowLayout(QWidget* parent, int spacing, Overflow overflow)
    : QLayout(parent), gap_(spacing), overflow_(overflow) {
  setContentsMargins(0, 0, 0, 0);
}

TrailingRowLayout::~TrailingRowLayout() {
  // The layout owns each item it holds; takeAt() returns ownership by removing the item first.
  for (QLayoutItem* item : items_) delete item;
}

void TrailingRowLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
  invalidate();
}

QLayoutItem* TrailingRowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* TrailingRowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[std::size_t(index)];
  items_.erase(items_.begin() + index);
  invalidate();
  return item;
}

QSize TrailingRowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (QLayoutItem* item : items_) {
    width += item->sizeHint().width() + (width ? gap_ : 0);
    height = std::max(height, item->sizeHint().height());
  }
  return {width, height};
}

QSize TrailingRowLayout::minimumSize() const {
  QSize size(0, 0);
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

int TrailingRowLayout::heightForWidth(int width) const {
  return place(QRect(0, 0, width, 0), false);
}

void TrailingRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

int TrailingRowLayout::place(const QRect& rect, bool apply) const {
  if (items_.empty()) return 0;
  // Break the items into lines first, then align each line to the right.
  const bool oneLine = sizeHint().width() <= rect.width();
  std::vector<std::vector<QLayoutItem*>> lines(1);
  int lineWidth = 0;
  for (QLayoutItem* item : items_) {
    const int w = item->sizeHint().width();
    // Wrap example, width 200, gap 8, hints 80, 80, 80: the second item fits at 80+8+80=168, but
    // 168+8+80=256 does not, so the third starts a second line.
    const bool full = overflow_ == Overflow::stack ? !oneLine : lineWidth + gap_ + w > rect.width();
    // The first item of a line never breaks, so an item wider than rect still gets a line of its
    // own.
    if (!lines.back().empty() && full) {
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
    // rect.right() is rect.x()+rect.width()-1, so the +1 puts the line's last pixel on the right
    // edge.
    int x = rect.right() + 1 - width;
    for (QLayoutItem* item : line) {
      const QSize size(std::min(item->sizeHint().width(), rect.width()), item->sizeHint().height());
      if (apply) item->setGeometry(QRect(QPoint(std::max(x, rect.x()), y), size));
      x += size.width() + gap_;
    }
    y += height + gap_;
  }
  // Drops the gap added after the last line; for one line of height 30 this gives 30.
  return y - gap_ - rect.y();
}

}  // namespace quillet
