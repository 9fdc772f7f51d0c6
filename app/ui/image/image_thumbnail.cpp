/*
 * Wraps a ThumbnailPicture in a fixed square widget. The picture gets its clip only from the first
 * showEvent, together with the widget's device pixel ratio at that time. Each changed() signal of
 * the picture schedules a repaint of the widget.
 */
#include "app/ui/image/image_thumbnail.h"

#include <QPainter>

#include <cmath>
#include <utility>

#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/theme.h"

namespace quillet {

ImageThumbnail::ImageThumbnail(ImageLoad load, Clip clip, qreal size, QWidget* parent)
    : QWidget(parent),
      picture_(new ThumbnailPicture(std::move(load), size, this)),
      clip_(std::move(clip)) {
  // The side is rounded up, so a size of 72.5 gives a 73-pixel square that holds the whole
  // picture.
  const int side = int(std::ceil(size));
  setFixedSize(side, side);
  connect(picture_, &ThumbnailPicture::changed, this, qOverload<>(&QWidget::update));
}

void ImageThumbnail::setClip(Clip clip) {
  clip_ = std::move(clip);
  // Before the first show the clip is only stored; showEvent hands it over then.
  if (shown_) picture_->setClip(clip_);
  update();
}

QSize ImageThumbnail::sizeHint() const {
  const int side = int(std::ceil(picture_->size()));
  return {side, side};
}

void ImageThumbnail::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  picture_->setDevicePixelRatio(devicePixelRatioF());
  picture_->setClip(clip_);
}

void ImageThumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  picture_->paint(&painter, QPointF(0, 0), Theme::of(this), iconThemeOf(this).size.value_or(24));
}

}  // namespace quillet
