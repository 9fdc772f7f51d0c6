// The reference of the image preparation figures: the work of preparing a
// clipboard image done one step after another on one thread, with libwebp's
// default settings (decode, WebP at 85, the resize, WebP at 78, two digests).
#pragma once

#include <QByteArray>

namespace quillet::bench {

struct WebpSizes {
  qsizetype imageWebp = 0;
  qsizetype thumbnailWebp = 0;
};

// Does the work on the image file and gives the sizes of its two WebP files.
WebpSizes prepareWithDefaults(const QByteArray& file);

}  // namespace quillet::bench
