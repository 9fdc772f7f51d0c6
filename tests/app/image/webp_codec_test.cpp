// The still encoder builds its colour planes band by band; the file must be
// the one libwebp makes from a single import of the whole image, in every
// format it takes.
#include "app/image/webp_codec.h"

#include <QImage>

#include <gtest/gtest.h>

#include "tests/app/image/image_fixtures.h"

namespace quillet {
namespace {

TEST(WebpEncodeLossy, GivesTheFileOfOneImportOfTheWholeImage) {
  // Heights across several bands, odd ones among them, and enough bands for
  // the import to be shared among threads; alpha in some rows only, so that
  // bands with and without it meet.
  const QSize sizes[] = {{1, 1}, {333, 201}, {64, 130}, {5, 64}, {17, 601}};
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                    QImage::Format_RGB888, QImage::Format_RGBA8888};
  for (const QSize size : sizes) {
    QImage picture = test::patternImage(size.width(), size.height());
    for (int y = size.height() / 2; y < size.height() / 2 + 3 && y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        picture.setPixel(x, y, qRgba(x & 0xff, y & 0xff, 90, (x * 13) & 0xff));
    for (const QImage::Format format : formats) {
      SCOPED_TRACE(testing::Message()
                   << size.width() << "x" << size.height() << ", format " << int(format));
      const QImage image = picture.convertToFormat(format);
      const QImage whole = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                         : QImage::Format_RGB32);
      EXPECT_EQ(webp::encodeLossy(image, 85, 2), test::referenceWebp(whole, 85, 2));
    }
  }
}

}  // namespace
}  // namespace quillet
