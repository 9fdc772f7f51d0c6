// ClipListView: the scrolling list of clip rows, without a widget per row.
//
// It shows the rows of a ClipListModel, one under the other with a 1-pixel
// divider between neighbours, and lays out and paints only the rows in view.
// Row heights differ (title, up to three lines, tags), so a row is measured
// when it first comes near the view, and its height is kept by the delegate
// beside its clip; the list is never laid out as a whole. The scroll position
// is a row and a pixel offset into it; the scroll bar shows it in units of
// rows. The rows are laid out and painted by a ClipRowDelegate.
//
// The position follows the model: another search text or folder shows the
// rows from the top; rows inserted or removed above the first row in view
// (a new clip while the user reads further down) leave that row where it is,
// while a list scrolled to its very top stays there and shows the new rows.
//
// Hover and the done mark are row positions that stay with their clips: when
// the rows above them change (a new clip at the top, a clip deleted, another
// search) they move with the clip, and go to -1 when it leaves the rows; a
// tap waiting out the double-click time, and a press, stay with their clip
// the same way (ClipListModel::trackRow). The view holds the two indexes as
// the screen's state gives them (setHoveredIndex, setCopiedIndex) and tells
// the state when the pointer changes the hover (hoveredIndexChanged), when
// the rows move the two with their clips (indexesMoved, both at once) or the
// done mark's time is up (doneMarkExpired); it applies these changes itself
// too, so it also works without a state.
//
// Gestures (ClipRowLayout::Part says which part of a row takes what):
//   - a tap on the copy button, on a link or on a thumbnail acts at once;
//   - a tap elsewhere in the row is reported when the double-click interval
//     has passed without a second tap; a double tap is reported instead;
//   - a right-button press reports the context menu at once.
//
// The done mark: while the copied row is in view it plays "lottie/done.json"
// once; each time it appears anew, its loading prints "onLoaded: <index>"
// and starts a timer (3 s) at whose end the copied index becomes -1, however
// the list has changed meanwhile.
//
// With QUILLET_TRACE_LIST_PAINT set in the environment, each finished paint
// writes "list-paint <CLOCK_MONOTONIC ns> rows=<listed> drawn=<first>-<last>"
// to standard error (the benchmarks time intake and start-up with it).
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "app/ui/clip_list/clip_row_layout.h"

namespace quillet {

class ClipListModel;
class ClipRowDelegate;
class ClipThumbnailPainter;
class LottieAnimation;

class ClipListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Draws the rows through `delegate`, or through a ClipRowDelegate of its
  // own when none is given.
  explicit ClipListView(ClipListModel* model, QWidget* parent = nullptr,
                        ClipRowDelegate* delegate = nullptr);
  ~ClipListView() override;

  ClipListModel* model() const { return model_; }
  ClipRowDelegate* delegate() const { return delegate_; }

  // The thumbnails of image rows; placeholders until a painter is given.
  void setThumbnailPainter(std::unique_ptr<ClipThumbnailPainter> painter);
  // The locale tag of the dates ("en", "zh-Hant") and the label of images
  // without a title or size.
  void setLocale(const QString& localeTag, const QString& imageLabel);

  int hoveredIndex() const { return hovered_; }
  void setHoveredIndex(int index);
  int copiedIndex() const { return copied_; }
  void setCopiedIndex(int index);
  // How long the done mark stays after it has loaded (3 s).
  void setDoneMarkDuration(int milliseconds) { doneMarkDuration_ = milliseconds; }

  // The layout of `row` at the view's width, as painted.
  const ClipRowLayout& rowLayout(int row);
  // The row's rectangle in the viewport (null when not in view).
  QRect visualRect(int row);
  // The row under a viewport point, or -1 (a divider, or below the rows).
  int rowAt(QPoint point);
  // The first row in view, and the pixels of it scrolled out above.
  int topRow() const { return topRow_; }
  int topOffset() const { return topOffset_; }

  // Scrolls by `pixels` (down when positive), within the list's ends.
  void scrollByPixels(int pixels);
  void scrollToTop();

 Q_SIGNALS:
  void hoveredIndexChanged(int index);
  void indexesMoved(int hoveredIndex, int copiedIndex);
  void doneMarkExpired();
  void rowTapped(int row);
  void rowDoubleTapped(int row);
  void copyPressed(int row);
  void linkPressed(int row, const QString& link);
  void thumbnailPressed(int row);
  void contextMenuRequested(const QPoint& globalPosition, int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Hit {
    int row = -1;
    ClipRowLayout::Part part = ClipRowLayout::Part::kOutside;
  };
  Hit hitAt(QPoint point);
  int rowHeight(int row);
  void modelChanged();
  void rowsInserted(const QModelIndex& parent, int first, int last);
  void rowsRemoved(const QModelIndex& parent, int first, int last);
  // The model moved the tracked rows with their clips.
  void trackedRowsMoved();
  void updateStyle();
  void updateScrollRange();
  // The model changed since the range was measured: measure it now.
  void ensureRange();
  void setPosition(int row, int offset);
  void updatePointer(QPoint point);
  void updateDoneMark(bool inView);
  int scrollValue(int row, int offset);

  ClipListModel* model_;
  QPointer<ClipListModel> tracking_;  // the model that holds the rows below
  ClipRowDelegate* delegate_;

  int topRow_ = 0;
  int topOffset_ = 0;
  int endRow_ = 0;  // the position that shows the last row at the bottom
  int endOffset_ = 0;
  bool settingScrollBar_ = false;
  bool rangeDirty_ = false;

  int hovered_ = -1;
  int hoverRow_ = -1;  // the row whose inner area the pointer is in
  int copied_ = -1;
  int doneMarkDuration_ = 3000;
  QPointer<LottieAnimation> doneMark_;

  Hit pressed_;
  QTimer tapTimer_;
  int pendingTapRow_ = -1;
};

}  // namespace quillet
