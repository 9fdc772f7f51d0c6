#include "app/ui/clip_list/clip_list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>
#include <QtDebug>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/l10n/app_localizations.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_row_delegate.h"
#include "app/ui/clip_list/clip_thumbnail_painter.h"
#include "app/ui/support/lottie_animation.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {
namespace {

// Scroll bar units per row.
constexpr int kRowUnits = 100;
// Pixels per wheel notch, per line of QApplication::wheelScrollLines().
constexpr int kWheelLinePixels = 20;

using Part = ClipRowLayout::Part;

// Read once when the module loads, so that a paint costs one test when off.
const bool kTracePaints = qEnvironmentVariableIsSet("QUILLET_TRACE_LIST_PAINT");

// One line per finished paint, for measuring from outside how long a change
// takes to show: the CLOCK_MONOTONIC time, the rows listed and the rows drawn.
void tracePaint(int rows, int first, int last) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "list-paint %lld rows=%d drawn=%d-%d\n",
               static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, rows, first, last);
  std::fflush(stderr);
}

}  // namespace

ClipListView::ClipListView(ClipListModel* model, QWidget* parent, ClipRowDelegate* delegate)
    : QAbstractScrollArea(parent),
      model_(model),
      delegate_(delegate ? delegate : new ClipRowDelegate(this)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  verticalScrollBar()->setSingleStep(kRowUnits / 2);
  tapTimer_.setSingleShot(true);
  connect(&tapTimer_, &QTimer::timeout, this, [this] {
    const int row = std::exchange(pendingTapRow_, -1);
    if (row >= 0 && row < model_->rowCount()) Q_EMIT rowTapped(row);
  });
  delegate_->followModel(model_);
  delegate_->thumbnailPainter()->setRepaint([this] { viewport()->update(); });
  connect(delegate_, &ClipRowDelegate::linkFound, viewport(), qOverload<>(&QWidget::update));
  updateStyle();
  connect(model_, &QAbstractItemModel::modelReset, this, &ClipListView::modelChanged);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &ClipListView::rowsInserted);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &ClipListView::rowsRemoved);
  connect(model_, &QAbstractItemModel::dataChanged, this, &ClipListView::modelChanged);
  connect(model_, &ClipListModel::trackedRowsMoved, this, &ClipListView::trackedRowsMoved);
  tracking_ = model_;
  for (int* row : {&hovered_, &hoverRow_, &copied_, &pendingTapRow_, &pressed_.row})
    model_->trackRow(row);
  connect(model_, &ClipListModel::filterChanged, this, [this] {
    // Other rows altogether: they are shown from the first.
    topRow_ = 0;
    topOffset_ = 0;
    modelChanged();
  });
  updateScrollRange();
  UiScope::follow(this, [this] {
    setLocale(UiScope::localeOf(this).toTag(), UiScope::localizationsOf(this).imageLabel());
  });
}

ClipListView::~ClipListView() {
  if (tracking_)
    for (int* row : {&hovered_, &hoverRow_, &copied_, &pendingTapRow_, &pressed_.row})
      tracking_->untrackRow(row);
}

void ClipListView::setThumbnailPainter(std::unique_ptr<ClipThumbnailPainter> painter) {
  delegate_->setThumbnailPainter(std::move(painter));
  delegate_->thumbnailPainter()->setRepaint([this] { viewport()->update(); });
  viewport()->update();
}

void ClipListView::setLocale(const QString& localeTag, const QString& imageLabel) {
  delegate_->setLocale(localeTag, imageLabel);
  modelChanged();
}

void ClipListView::setHoveredIndex(int index) {
  if (index == hovered_) return;
  hovered_ = index;
  viewport()->update();
}

void ClipListView::setCopiedIndex(int index) {
  if (index == copied_) return;
  copied_ = index;
  // A new appearance of the mark is a new animation with its own timer.
  delete doneMark_;
  delegate_->setDoneMark(copied_, QImage());
  updateScrollRange();
  viewport()->update();
}

const ClipRowLayout& ClipListView::rowLayout(int row) {
  return delegate_->rowLayout(*model_, row, viewport()->width());
}

int ClipListView::rowHeight(int row) {
  return delegate_->rowHeight(*model_, row, viewport()->width());
}

QRect ClipListView::visualRect(int row) {
  ensureRange();
  if (row < topRow_) return {};
  int y = -topOffset_;
  const int bottom = viewport()->height();
  for (int r = topRow_; r < model_->rowCount() && y < bottom; ++r) {
    const int height = rowHeight(r);
    if (r == row) return QRect(0, y, viewport()->width(), height);
    y += height + 1;
  }
  return {};
}

int ClipListView::rowAt(QPoint point) {
  return hitAt(point).row;
}

ClipListView::Hit ClipListView::hitAt(QPoint point) {
  ensureRange();
  int y = -topOffset_;
  for (int r = topRow_; r < model_->rowCount() && y <= point.y(); ++r) {
    const int height = rowHeight(r);
    if (point.y() < y + height) return {r, rowLayout(r).partAt(QPointF(point) - QPointF(0, y))};
    y += height + 1;  // the divider belongs to no row
  }
  return {};
}

// The model may change in several steps in a row (a removal and an
// insertion): the rows are measured again only when they are next needed.
void ClipListView::modelChanged() {
  delegate_->forgetLayouts();
  rangeDirty_ = true;
  viewport()->update();
}

// Rows inserted or removed above the first row in view move it to its new
// place, so what the user reads stays where it is. At the very top the list
// stays at the top and the new rows show.
void ClipListView::rowsInserted(const QModelIndex&, int first, int last) {
  if ((topRow_ > 0 || topOffset_ > 0) && first <= topRow_) topRow_ += last - first + 1;
  modelChanged();
}

void ClipListView::rowsRemoved(const QModelIndex&, int first, int last) {
  if (last < topRow_) {
    topRow_ -= last - first + 1;
  } else if (first <= topRow_) {
    // The first row in view went: the row after it takes its place.
    topRow_ = first;
    topOffset_ = 0;
  }
  modelChanged();
}

void ClipListView::trackedRowsMoved() {
  delegate_->setDoneMark(copied_, doneMark_ ? doneMark_->currentFrame() : QImage());
  viewport()->update();
  Q_EMIT indexesMoved(hovered_, copied_);
}

void ClipListView::ensureRange() {
  if (rangeDirty_) updateScrollRange();
}

void ClipListView::updateStyle() {
  delegate_->setStyle(this);
  modelChanged();
}

void ClipListView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ParentChange)
    updateStyle();
}

void ClipListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Measured when next needed, not here: a resize can come while the model
  // is inside its change signals (the list shown for the first row of an
  // empty history), when its rows cannot be read yet.
  rangeDirty_ = true;
}

// The end position: the last rows filling the viewport exactly, measured
// from the bottom up (a page of rows, never the whole list).
void ClipListView::updateScrollRange() {
  rangeDirty_ = false;
  const int rows = model_->rowCount();
  const int viewportHeight = viewport()->height();
  int covered = 0;
  int row = rows - 1;
  for (; row >= 0; --row) {
    covered += rowHeight(row) + (row < rows - 1 ? 1 : 0);
    if (covered >= viewportHeight) break;
  }
  if (row < 0) {
    endRow_ = 0;
    endOffset_ = 0;
  } else {
    endRow_ = row;
    endOffset_ = covered - viewportHeight;
  }
  settingScrollBar_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, scrollValue(endRow_, endOffset_));
  bar->setPageStep(std::max(1, rows - endRow_ - 1) * kRowUnits);
  settingScrollBar_ = false;
  setPosition(topRow_, topOffset_);
}

int ClipListView::scrollValue(int row, int offset) {
  if (row >= model_->rowCount()) return 0;
  const int height = std::max(1, rowHeight(row) + 1);
  return row * kRowUnits + offset * kRowUnits / height;
}

void ClipListView::setPosition(int row, int offset) {
  // Clamp to [top, end].
  if (row < 0 || model_->rowCount() == 0) row = 0, offset = 0;
  if (row > endRow_ || (row == endRow_ && offset > endOffset_)) row = endRow_, offset = endOffset_;
  offset = std::max(0, offset);
  const bool moved = row != topRow_ || offset != topOffset_;
  topRow_ = row;
  topOffset_ = offset;
  settingScrollBar_ = true;
  verticalScrollBar()->setValue(scrollValue(row, offset));
  settingScrollBar_ = false;
  if (moved) viewport()->update();
}

void ClipListView::scrollContentsBy(int, int) {
  if (settingScrollBar_) return;
  ensureRange();
  // The scroll bar was moved by the user: its value names a row and a part
  // of it.
  const int value = verticalScrollBar()->value();
  const int row = std::min(value / kRowUnits, std::max(0, model_->rowCount() - 1));
  const int height = model_->rowCount() > 0 ? rowHeight(row) + 1 : 0;
  setPosition(row, (value - row * kRowUnits) * height / kRowUnits);
}

void ClipListView::scrollByPixels(int pixels) {
  ensureRange();
  int row = topRow_;
  int offset = topOffset_ + pixels;
  const int rows = model_->rowCount();
  while (offset < 0 && row > 0) {
    --row;
    offset += rowHeight(row) + 1;
  }
  while (row < rows - 1 && row < endRow_ && offset >= rowHeight(row) + 1) {
    offset -= rowHeight(row) + 1;
    ++row;
  }
  setPosition(row, offset);
}

void ClipListView::scrollToTop() {
  ensureRange();
  setPosition(0, 0);
}

void ClipListView::paintEvent(QPaintEvent*) {
  ensureRange();
  QPainter painter(viewport());
  const int width = viewport()->width();
  const int bottom = viewport()->height();
  bool doneMarkInView = false;
  int y = -topOffset_;
  delegate_->setDoneMark(copied_, doneMark_ ? doneMark_->currentFrame() : QImage());
  const ClipRowStyle& style = delegate_->style();
  QStyleOptionViewItem option;
  option.initFrom(viewport());
  int r = topRow_;
  for (; r < model_->rowCount() && y < bottom; ++r) {
    const int height = rowHeight(r);
    if (r == copied_) doneMarkInView = true;
    option.rect = QRect(0, y, width, height);
    option.state.setFlag(QStyle::State_MouseOver, r == hovered_);
    delegate_->paint(&painter, option, model_->index(r));
    y += height;
    if (r + 1 < model_->rowCount()) {
      painter.fillRect(QRectF(0, y, width, style.dividerThickness), style.divider);
      y += 1;
    }
  }
  delegate_->thumbnailPainter()->frameDone();
  updateDoneMark(doneMarkInView);
  if (kTracePaints) tracePaint(model_->rowCount(), topRow_, r - 1);
}

void ClipListView::updateDoneMark(bool inView) {
  if (!inView) {
    delete doneMark_;
    return;
  }
  if (doneMark_) return;
  const int index = copied_;
  auto* animation = new LottieAnimation(
      QStringLiteral(":/lottie/done.json"),
      QSize(ClipRowLayout::kDoneMarkSize, ClipRowLayout::kDoneMarkSize), this, devicePixelRatioF());
  doneMark_ = animation;
  connect(animation, &LottieAnimation::frameChanged, viewport(), qOverload<>(&QWidget::update));
  connect(animation, &LottieAnimation::loaded, this, [this, index] {
    qDebug().noquote() << QStringLiteral("onLoaded: %1").arg(index);
    // The timer belongs to the view, not to the animation: it fires even when
    // the mark has gone or shows again meanwhile.
    QTimer::singleShot(doneMarkDuration_, this, [this] {
      setCopiedIndex(-1);
      Q_EMIT doneMarkExpired();
    });
  });
  animation->play();
}

void ClipListView::updatePointer(QPoint point) {
  const Hit hit = hitAt(point);
  const bool inner = hit.row >= 0 && hit.part != Part::kPadding && hit.part != Part::kOutside;
  const int row = inner ? hit.row : -1;
  if (row != hoverRow_) {
    // Leaving an inner area clears the hover, whichever row it names by then;
    // entering one sets it.
    if (hoverRow_ >= 0 && hovered_ != -1) {
      setHoveredIndex(-1);
      Q_EMIT hoveredIndexChanged(-1);
    }
    hoverRow_ = row;
    if (row >= 0) {
      setHoveredIndex(row);
      Q_EMIT hoveredIndexChanged(row);
    }
  }
  const bool hand = inner && hit.part != Part::kPlainText;
  viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ClipListView::mouseMoveEvent(QMouseEvent* event) {
  updatePointer(event->position().toPoint());
  QAbstractScrollArea::mouseMoveEvent(event);
}

void ClipListView::mousePressEvent(QMouseEvent* event) {
  const Hit hit = hitAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    if (hit.row >= 0) Q_EMIT contextMenuRequested(event->globalPosition().toPoint(), hit.row);
    return;
  }
  pressed_ = event->button() == Qt::LeftButton ? hit : Hit{};
}

void ClipListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Hit hit = hitAt(event->position().toPoint());
  const Hit pressed = std::exchange(pressed_, Hit{});
  if (hit.row < 0 || hit.row != pressed.row) return;
  switch (hit.part) {
    case Part::kCopyButton:
      if (pressed.part == Part::kCopyButton) Q_EMIT copyPressed(hit.row);
      return;
    case Part::kLink:
      if (pressed.part == Part::kLink) {
        if (const std::optional<QString> link = clipLink(model_->clipAt(hit.row)))
          Q_EMIT linkPressed(hit.row, *link);
      }
      return;
    case Part::kThumbnail:
      if (pressed.part == Part::kThumbnail) Q_EMIT thumbnailPressed(hit.row);
      return;
    case Part::kOutside:
      return;
    default:
      break;
  }
  // The row's own tap waits for the double-click interval to pass.
  if (tapTimer_.isActive() && pendingTapRow_ == hit.row) return;
  pendingTapRow_ = hit.row;
  tapTimer_.start(QApplication::styleHints()->mouseDoubleClickInterval());
}

void ClipListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Hit hit = hitAt(event->position().toPoint());
  if (tapTimer_.isActive() && pendingTapRow_ == hit.row) {
    tapTimer_.stop();
    pendingTapRow_ = -1;
    pressed_ = Hit{};
    Q_EMIT rowDoubleTapped(hit.row);
    return;
  }
  // A second press on a part that takes taps for itself is one more tap.
  mousePressEvent(event);
}

void ClipListView::wheelEvent(QWheelEvent* event) {
  int pixels = -event->pixelDelta().y();
  if (pixels == 0)
    pixels = -event->angleDelta().y() * QApplication::wheelScrollLines() * kWheelLinePixels / 120;
  scrollByPixels(pixels);
  updatePointer(event->position().toPoint());
  event->accept();
}

void ClipListView::keyPressEvent(QKeyEvent* event) {
  const int page = std::max(1, viewport()->height());
  switch (event->key()) {
    case Qt::Key_PageDown:
      scrollByPixels(page);
      break;
    case Qt::Key_PageUp:
      scrollByPixels(-page);
      break;
    case Qt::Key_Down:
      scrollByPixels(kWheelLinePixels * 2);
      break;
    case Qt::Key_Up:
      scrollByPixels(-kWheelLinePixels * 2);
      break;
    case Qt::Key_Home:
      scrollToTop();
      break;
    case Qt::Key_End:
      ensureRange(), setPosition(endRow_, endOffset_);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

bool ClipListView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Leave:
      if (hoverRow_ >= 0) {
        hoverRow_ = -1;
        if (hovered_ != -1) {
          setHoveredIndex(-1);
          Q_EMIT hoveredIndexChanged(-1);
        }
      }
      break;
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      if (hitAt(help->pos()).part == Part::kPinMark)
        QToolTip::showText(help->globalPos(), UiScope::localizationsOf(this).pinned(), viewport());
      else
        QToolTip::hideText();
      return true;
    }
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace quillet
