#include "app/ui/clip_list/folder_tab_strip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/l10n/app_localizations.h"
#include "app/ui/support/icon_set.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {
namespace {

constexpr double kPageFraction = 0.75;
constexpr int kPageAnimationMs = 180;
constexpr int kChevronSize = 20;
// Pixels per wheel notch, per line of QApplication::wheelScrollLines().
constexpr int kWheelLinePixels = 20;

// A page arrow: the screen's background, so it hides the tabs under it, and
// a chevron pointing the way it scrolls.
class PageArrow : public QAbstractButton {
 public:
  PageArrow(bool forward, QWidget* parent) : QAbstractButton(parent), forward_(forward) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const Theme& theme = Theme::of(this);
    painter.fillRect(rect(), theme.background);
    // In a right-to-left layout "forward" is to the left.
    const bool pointsRight = forward_ == (layoutDirection() == Qt::LeftToRight);
    const QRectF square(QPointF((width() - kChevronSize) / 2.0, (height() - kChevronSize) / 2.0),
                        QSizeF(kChevronSize, kChevronSize));
    paintIcon(
        &painter, square,
        Icon::outline(pointsRight ? QStringLiteral("chevronRight") : QStringLiteral("chevronLeft")),
        theme.icons.colour.value_or(theme.onSurface));
  }

 private:
  bool forward_;
};

}  // namespace

FolderTabStripState::FolderTabStripState(QScrollArea* area, QObject* parent)
    : QObject(parent), area_(area) {
  QScrollBar* bar = scrollController();
  connect(bar, &QScrollBar::valueChanged, this, &FolderTabStripState::updateArrows);
  connect(bar, &QScrollBar::rangeChanged, this, &FolderTabStripState::updateArrows);
}

QScrollBar* FolderTabStripState::scrollController() const {
  return area_->horizontalScrollBar();
}

void FolderTabStripState::updateArrows() {
  const QScrollBar* bar = scrollController();
  const bool back = bar->value() > bar->minimum();
  const bool forward = bar->value() < bar->maximum();
  if (back == canScrollBack_ && forward == canScrollForward_) return;
  canScrollBack_ = back;
  canScrollForward_ = forward;
  Q_EMIT arrowsChanged();
}

QWidget* FolderTabStripState::buildArrow(bool forward, QWidget* parent) {
  auto* arrow = new PageArrow(forward, parent);
  // The strip is what is shown and moved into a window; a hidden arrow
  // would not learn of it.
  UiScope::follow(parent ? parent : arrow, [arrow = QPointer<QWidget>(arrow), forward] {
    if (!arrow) return;
    const AppLocalizations& texts = UiScope::localizationsOf(arrow);
    arrow->setToolTip(forward ? texts.scrollFoldersForward() : texts.scrollFoldersBack());
    arrow->setAccessibleName(arrow->toolTip());
  });
  connect(arrow, &QAbstractButton::clicked, this, [this, forward] { scrollByPage(forward); });
  return arrow;
}

void FolderTabStripState::scrollByPage(bool forward) {
  QScrollBar* bar = scrollController();
  const int step = int(std::lround(kPageFraction * area_->viewport()->width()));
  // A step taken while the last one is still moving starts from where the
  // row is now.
  if (animation_) animation_->stop();
  const int target =
      std::clamp(bar->value() + (forward ? step : -step), bar->minimum(), bar->maximum());
  auto* animation = new QPropertyAnimation(bar, "value", this);
  animation->setDuration(kPageAnimationMs);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setStartValue(bar->value());
  animation->setEndValue(target);
  animation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool FolderTabStripState::handleWheel(QWheelEvent* event) {
  const QPointingDevice* device = event->pointingDevice();
  if (!device || device->type() != QInputDevice::DeviceType::Mouse) return false;
  // Positive: towards the end (wheel down, or right).
  QPoint pixels = -event->pixelDelta();
  if (pixels.isNull())
    pixels = -event->angleDelta() * QApplication::wheelScrollLines() * kWheelLinePixels / 120;
  int delta = pixels.x() != 0 ? pixels.x() : pixels.y();
  if (area_->layoutDirection() == Qt::RightToLeft) delta = -delta;
  QScrollBar* bar = scrollController();
  if (delta == 0) return false;
  if (delta > 0 && std::max(0, bar->maximum() - bar->value()) == 0) return false;
  if (delta < 0 && std::max(0, bar->value() - bar->minimum()) == 0) return false;
  if (animation_) animation_->stop();
  bar->setValue(bar->value() + delta);
  event->accept();
  return true;
}

FolderTabStrip::FolderTabStrip(QWidget* parent)
    : QWidget(parent),
      area_(new QScrollArea(this)),
      row_(new QWidget),
      rowLayout_(new QHBoxLayout(row_)) {
  area_->setFrameShape(QFrame::NoFrame);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setWidgetResizable(false);
  area_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  area_->viewport()->setAutoFillBackground(false);
  row_->setAutoFillBackground(false);
  rowLayout_->setContentsMargins(kSidePadding, kVerticalPadding, kSidePadding, kVerticalPadding);
  rowLayout_->setSpacing(0);
  rowLayout_->setSizeConstraint(QLayout::SetFixedSize);
  area_->setWidget(row_);
  area_->viewport()->installEventFilter(this);

  state_ = new FolderTabStripState(area_, this);
  back_ = state_->buildArrow(false, this);
  forward_ = state_->buildArrow(true, this);
  back_->hide();
  forward_->hide();
  connect(state_, &FolderTabStripState::arrowsChanged, this, &FolderTabStrip::placeArrows);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FolderTabStrip::setTabs(const QList<QWidget*>& tabs) {
  const int offset = state_->scrollController()->value();
  // The old tabs go in a later turn: the tab whose tap made the new ones is
  // still inside its own event handler.
  for (QWidget* tab : std::as_const(tabs_)) {
    rowLayout_->removeWidget(tab);
    tab->hide();
    tab->deleteLater();
  }
  tabs_ = tabs;
  for (QWidget* tab : tabs_) {
    rowLayout_->addWidget(tab);
    tab->installEventFilter(this);
    // Shown now rather than in a later turn, so the row is measured now.
    tab->show();
  }
  rowLayout_->activate();
  row_->adjustSize();
  updateGeometry();
  area_->setFixedHeight(sizeHint().height());
  // The offset is kept, clamped to the new width.
  state_->scrollController()->setValue(offset);
  state_->updateArrows();
}

QSize FolderTabStrip::sizeHint() const {
  const int height = tabs_.isEmpty() ? 2 * kVerticalPadding : row_->sizeHint().height();
  return {row_->sizeHint().width(), height};
}

QSize FolderTabStrip::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

void FolderTabStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  area_->setGeometry(rect());
  placeArrows();
}

void FolderTabStrip::placeArrows() {
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  const QRect start(0, 0, kArrowWidth, height());
  const QRect end(width() - kArrowWidth, 0, kArrowWidth, height());
  back_->setGeometry(rightToLeft ? end : start);
  forward_->setGeometry(rightToLeft ? start : end);
  back_->setVisible(state_->canScrollBack());
  forward_->setVisible(state_->canScrollForward());
  back_->raise();
  forward_->raise();
}

void FolderTabStrip::wheelEvent(QWheelEvent* event) {
  if (!state_->handleWheel(event)) event->ignore();
}

void FolderTabStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) placeArrows();
}

bool FolderTabStrip::eventFilter(QObject* watched, QEvent* event) {
  // The row takes horizontal wheel movement along its own axis itself; any
  // other wheel event over the tabs or between them goes to the strip.
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->angleDelta().x() != 0) return false;
    if (state_->handleWheel(wheel)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillet
