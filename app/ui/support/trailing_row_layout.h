// TrailingRowLayout: the row of buttons at the foot of a dialog.
//
// Its items stand on one line at their preferred sizes, `spacing` pixels
// apart, in the order they were added, the line aligned to the trailing
// (right) edge. When the width cannot hold them all on one line, they go on
// more lines, `spacing` pixels apart, each line aligned to the trailing edge
// and the order read left to right, then top to bottom:
//   - Overflow::wrap: as many items on each line as fit (the account
//     dialogs' filled buttons);
//   - Overflow::stack: one item a line (a dialog's text buttons, which read
//     as one column of choices then).
// An item wider than the whole width is narrowed to it. The height depends on
// the width: the widget that holds the layout needs a size policy with
// height-for-width, or the layout must sit in one that has it.
//
//   auto* row = new QWidget;
//   auto* buttons = new TrailingRowLayout(row, 8, TrailingRowLayout::Overflow::stack);
//   buttons->addWidget(cancel);
//   buttons->addWidget(confirm);
#pragma once

#include <QLayout>

#include <vector>

namespace quillet {

class TrailingRowLayout : public QLayout {
 public:
  enum class Overflow { wrap, stack };

  TrailingRowLayout(QWidget* parent, int spacing, Overflow overflow);
  ~TrailingRowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the items out in `rect` (moving them only when `apply`); gives the
  // height they take.
  int place(const QRect& rect, bool apply) const;

  std::vector<QLayoutItem*> items_;
  int gap_;
  Overflow overflow_;
};

}  // namespace quillet
