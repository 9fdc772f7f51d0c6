#include "app/image/picture_decoding.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/image/frame_reader.h"

namespace quillet {

QImage decodePicture(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  FrameReader reader(bytes);
  FrameReader::Frame frame;
  if (reader.next(&frame) != FrameReader::Status::Frame) return {};
  return frame.image;
}

QImage coverPicture(const QImage& picture, qreal side, qreal radius, qreal devicePixelRatio) {
  if (picture.isNull() || side <= 0) return {};
  const int pixels = std::max(1, int(std::ceil(side * devicePixelRatio)));
  // The largest centred part of the picture with the square's shape.
  const QSize size = picture.size();
  const int crop = std::min(size.width(), size.height());
  const QRect source((size.width() - crop) / 2, (size.height() - crop) / 2, crop, crop);
  // Qt's smooth scaling averages over the pixels it drops, which a painter's
  // scaled draw does not: a photograph shrunk tenfold stays free of jaggies.
  const QImage scaled =
      picture.copy(source).scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  QImage square(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  QPainter painter(&square);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath corners;
  const qreal r = radius * devicePixelRatio;
  corners.addRoundedRect(QRectF(0, 0, pixels, pixels), r, r);
  painter.setClipPath(corners);
  painter.drawImage(0, 0, scaled);
  painter.end();
  square.setDevicePixelRatio(devicePixelRatio);
  return square;
}

QImage decodeCoverPicture(const QByteArray& bytes, qreal side, qreal radius,
                          qreal devicePixelRatio) {
  return coverPicture(decodePicture(bytes), side, radius, devicePixelRatio);
}

}  // namespace quillet
