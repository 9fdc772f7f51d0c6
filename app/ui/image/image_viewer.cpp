/*
 * Draws a picture fitted to the widget, scaled by zoom_ and moved by offset_ from the centre. A
 * wheel turn zooms around the cursor, and a left-button drag pans. setOffset clamps every move so
 * that a picture overflowing the view never leaves a gap at an edge. A resize clamps the current
 * offset again.
 */
#include "app/ui/image/image_viewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quillet {

ImageViewer::ImageViewer(QImage picture, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)) {
  setCursor(Qt::OpenHandCursor);
}

QSizeF ImageViewer::fittedSize() const {
  if (picture_.isNull() || width() <= 0 || height() <= 0) return {};
  // Example: an 800 x 400 picture in a 200 x 200 widget fits to 200 x 100.
  return QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
}

QRectF ImageViewer::pictureRect() const {
  const QSizeF shown = fittedSize() * zoom_;
  const QPointF centre = QRectF(rect()).center() + offset_;
  return {centre - QPointF(shown.width(), shown.height()) / 2, shown};
}

void ImageViewer::setZoom(qreal zoom, const QPointF& anchor) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  // Because the zoom is clamped first, a wheel turn at either limit changes nothing and returns
  // here.
  if (zoom == zoom_) return;
  // The point under the anchor, relative to the picture's centre, grows with
  // the zoom; the centre moves so that the point stays under the anchor.
  const QPointF centre = QRectF(rect()).center() + offset_;
  // Example: zooming from 1 to 2 with the anchor 50 pixels right of the centre puts that point 100
  // from the centre, so the centre moves 50 left (before clamping).
  const QPointF fromCentre = (anchor - centre) * (zoom / zoom_);
  zoom_ = zoom;
  setOffset(anchor - fromCentre - QRectF(rect()).center());
}

void ImageViewer::setOffset(const QPointF& offset) {
  const QSizeF shown = fittedSize() * zoom_;
  const auto keep = [](qreal wanted, qreal picture, qreal view) {
    // The slack is half the overflow: a 400-wide picture in a 300-wide view may move 50 either
    // way, and one narrower than the view stays centred.
    const qreal slack = std::max<qreal>(0, (picture - view) / 2);
    return std::clamp(wanted, -slack, slack);
  };
  offset_ =
      QPointF(keep(offset.x(), shown.width(), width()), keep(offset.y(), shown.height(), height()));
  update();
}

void ImageViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(rect());
  painter.drawImage(pictureRect(), picture_);
}

void ImageViewer::wheelEvent(QWheelEvent* event) {
  // One notch is 120 units of angleDelta, so fine-resolution wheels give fractions; a purely
  // horizontal turn gives 0 and is left to the parent.
  const qreal notches = event->angleDelta().y() / 120.0;
  if (notches == 0) {
    event->ignore();
    return;
  }
  event->accept();
  setZoom(zoom_ * std::pow(kZoomPerNotch, notches), event->position());
}

void ImageViewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  // The press point less the offset is stored, so a later move by d gives the old offset plus d.
  dragFrom_ = event->position() - offset_;
  setCursor(Qt::ClosedHandCursor);
}

void ImageViewer::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) {
    event->ignore();
    return;
  }
  event->accept();
  setOffset(event->position() - *dragFrom_);
}

void ImageViewer::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragFrom_) {
    event->ignore();
    return;
  }
  event->accept();
  dragFrom_.reset();
  setCursor(Qt::OpenHandCursor);
}

void ImageViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The fitted size depends on the widget's size, so the old offset is clamped again against the
  // new bounds.
  setOffset(offset_);
}

}  // namespace quillet
