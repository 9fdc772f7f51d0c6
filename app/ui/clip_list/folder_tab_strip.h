// FolderTabStrip: the horizontally scrolling row of folder tabs under the
// search bar, with page arrows at its ends and mouse-wheel scrolling.
//
// The strip is given its tabs (setTabs) in order; it lays them out on one
// line, 12 pixels of padding at the sides and 6 at top and bottom (only the
// padding when there are none), and keeps its scroll offset when it is given
// new tabs. Over the row lie the back arrow, while the row extends before the
// visible part, and the forward arrow, while it extends after it: 32 pixels
// wide, as high as the strip, on the screen's background, each a 20-pixel
// chevron pointing the way it scrolls (the back arrow is at the right in a
// right-to-left layout).
//
// FolderTabStripState holds the scroll position (the row's horizontal scroll
// bar, made and released with the strip) and the two arrow flags, and does
// the scrolling:
//   - updateArrows(): the flags from the scroll position; runs whenever the
//     offset or the scroll range changes, and redraws only on a change;
//   - scrollByPage(forward): three quarters of the visible width, clamped to
//     the ends, animated over 180 ms with an ease-out cubic curve;
//   - handleWheel(event): a mouse wheel anywhere over the strip moves the
//     row at once (wheel down forward, reversed in right-to-left layouts);
//     other devices are ignored, and so is a turn towards an end the row is
//     already at. The row itself takes horizontal wheel movement first.
#pragma once

#include <QList>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QScrollArea;
class QScrollBar;
class QToolButton;
class QWheelEvent;
class QHBoxLayout;

namespace quillet {

class FolderTabStripState : public QObject {
  Q_OBJECT

 public:
  explicit FolderTabStripState(QScrollArea* area, QObject* parent = nullptr);

  QScrollBar* scrollController() const;
  bool canScrollBack() const { return canScrollBack_; }
  bool canScrollForward() const { return canScrollForward_; }

  void updateArrows();
  // The back (forward false) or forward arrow, a child of `parent`.
  QWidget* buildArrow(bool forward, QWidget* parent);
  void scrollByPage(bool forward);
  // True when the strip took the event.
  bool handleWheel(QWheelEvent* event);

  // The running page animation, or nullptr.
  QPropertyAnimation* animation() const { return animation_; }

 Q_SIGNALS:
  // An arrow flag changed: the strip shows or hides its arrows.
  void arrowsChanged();

 private:
  QScrollArea* area_;
  QPointer<QPropertyAnimation> animation_;
  bool canScrollBack_ = false;
  bool canScrollForward_ = false;
};

class FolderTabStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSidePadding = 12;
  static constexpr int kVerticalPadding = 6;
  static constexpr int kArrowWidth = 32;

  explicit FolderTabStrip(QWidget* parent = nullptr);

  // Replaces the tabs (the strip owns them); the scroll offset stays.
  void setTabs(const QList<QWidget*>& tabs);
  QList<QWidget*> tabs() const { return tabs_; }

  FolderTabStripState* state() const { return state_; }
  QWidget* backArrow() const { return back_; }
  QWidget* forwardArrow() const { return forward_; }
  QScrollArea* scrollArea() const { return area_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeArrows();

  QScrollArea* area_;
  QWidget* row_;
  QHBoxLayout* rowLayout_;
  QList<QWidget*> tabs_;
  FolderTabStripState* state_;
  QWidget* back_;
  QWidget* forward_;
};

}  // namespace quillet
