/*
 * Does the reference preparation of an image file on one thread: decode, fit within the largest
 * side, encode that as WebP, fit the fitted image again to the thumbnail side and encode it, then
 * hash the raw file twice. Only the two WebP sizes are returned.
 */
#include "bench/support/default_preparation.h"

#include <QCryptographicHash>
#include <QImage>

#include "app/image/image_processor.h"
#include "tests/app/image/image_fixtures.h"

namespace quillet::bench {

WebpSizes prepareWithDefaults(const QByteArray& file) {
  const QImage decoded = QImage::fromData(file);
  const QImage full = ImageProcessor::fitWithin(decoded, ImageProcessor::kMaxSide);
  const QByteArray image = test::referenceWebp(full, ImageProcessor::kImageQuality);
  const QByteArray thumbnail =
      test::referenceWebp(ImageProcessor::fitWithin(full, ImageProcessor::kMaxThumbnailSide),
                          ImageProcessor::kThumbnailQuality);
  // Library calls the compiler cannot leave out.
  (void)QCryptographicHash::hash(file, QCryptographicHash::Md5);
  (void)QCryptographicHash::hash(file, QCryptographicHash::Sha256);
  return {image.size(), thumbnail.size()};
}

}  // namespace quillet::bench
