// ImageViewer: a picture fitted into the widget with its aspect ratio kept,
// which the user zooms with the wheel (around the pointer) and pans by
// dragging it.
//
// Zoom 1 is the fitted picture, centred. The zoom stays within kMinZoom and
// kMaxZoom. Panning keeps the picture in view: along an axis on which it is
// larger than the widget, no gap opens between its edge and the widget's;
// along one on which it is smaller, it stays centred.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace quillet {

class ImageViewer : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal kMinZoom = 0.5;
  static constexpr qreal kMaxZoom = 8;
  // How much one wheel notch (120 eighths of a degree) zooms.
  static constexpr qreal kZoomPerNotch = 1.25;

  explicit ImageViewer(QImage picture, QWidget* parent = nullptr);

  const QImage& picture() const { return picture_; }
  qreal zoom() const { return zoom_; }
  // Zooms to `zoom` (clamped) keeping the picture's point under `anchor`
  // (widget coordinates) where it is.
  void setZoom(qreal zoom, const QPointF& anchor);
  // Where the picture is drawn, in widget coordinates.
  QRectF pictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSizeF fittedSize() const;
  // Moves the picture by `offset` from the centred place, kept in view.
  void setOffset(const QPointF& offset);

  QImage picture_;
  qreal zoom_ = 1;
  QPointF offset_;  // of the picture's centre from the widget's
  std::optional<QPointF> dragFrom_;
};

}  // namespace quillet
