// The quick PNG decoder must give exactly the pixels of Qt's decoder for the
// files it takes, and must leave every other file to the general decoders.
#include "app/image/plain_png.h"

#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "tests/app/image/image_files.h"
#include "tests/app/image/image_fixtures.h"

namespace quillet {
namespace {

// The length field counts the data only, while the CRC covers the type and the data but not the
// length, as PNG requires.
QByteArray chunk(const char* type, const QByteArray& data) {
  QByteArray out(4, '\0');
  qToBigEndian(quint32(data.size()), out.data());
  out += QByteArray(type, 4) + data;
  const QByteArray covered = out.mid(4);
  QByteArray crc(4, '\0');
  qToBigEndian(
      quint32(crc32(0, reinterpret_cast<const Bytef*>(covered.constData()), uInt(covered.size()))),
      crc.data());
  return out + crc;
}

// Returns whichever of left, up and upper-left is closest to left + up − upLeft, with ties going
// first to left, then up. For example, 10, 20 and 15 estimate 15 at distances 5, 5 and 0, so
// upper-left wins.
int paethOf(int left, int up, int upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
            toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// An 8-bit RGB or RGBA PNG of the image whose row y is filtered with
// filterOf(y) (a number past the five filters is written as it is, over
// unfiltered samples), its compressed stream cut into IDAT chunks of
// idatBytes.
QByteArray filteredPng(const QImage& image, bool alpha, int (*filterOf)(int), int idatBytes = 100) {
  // The rows carry no padding: width × 3 or width × 4 bytes.
  const int channels = alpha ? 4 : 3;
  const int rowBytes = image.width() * channels;
  // Starts as zeros, although the first row never reads it because of the y > 0 checks below.
  std::vector<uchar> previous(static_cast<std::size_t>(rowBytes), 0);
  std::vector<uchar> row(static_cast<std::size_t>(rowBytes));
  QByteArray raw;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const uchar samples[] = {uchar(qRed(pixel)), uchar(qGreen(pixel)), uchar(qBlue(pixel)),
                               uchar(qAlpha(pixel))};
      // Samples are taken in R, G, B, A order; alpha is dropped when there are 3 channels.
      for (int c = 0; c < channels; ++c) row[std::size_t(x * channels + c)] = samples[c];
    }
    const int filter = filterOf(y);
    raw.append(char(filter));
    for (int i = 0; i < rowBytes; ++i) {
      // Left and upper-left are the same channel of the previous pixel, one pixel's worth of bytes
      // back; outside the image they count as 0.
      const int left = i >= channels ? row[std::size_t(i - channels)] : 0;
      const int up = y > 0 ? previous[std::size_t(i)] : 0;
      const int upLeft = y > 0 && i >= channels ? previous[std::size_t(i - channels)] : 0;
      // The average filter uses integer division, which floors, as PNG's average filter does.
      const int predictions[] = {0, left, up, (left + up) / 2, paethOf(left, up, upLeft)};
      // The char conversion wraps modulo 256, as filtered bytes must; a filter number of 5 or more
      // keeps the raw samples.
      raw.append(char(row[std::size_t(i)] - (filter < 5 ? predictions[filter] : 0)));
    }
    previous = row;
  }
  // compressBound reserves enough room, compress2 puts the real length in size, and the buffer is
  // cut to it.
  uLongf size = compressBound(uLong(raw.size()));
  QByteArray stream(qsizetype(size), '\0');
  compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
            reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 6);
  stream.truncate(qsizetype(size));

  QByteArray header(13, '\0');
  qToBigEndian(quint32(image.width()), header.data());
  qToBigEndian(quint32(image.height()), header.data() + 4);
  // Bit depth 8, colour type 6 (RGBA) or 2 (RGB); compression, filter and interlace bytes stay 0.
  header[8] = 8;
  header[9] = char(alpha ? 6 : 2);
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png += chunk("IHDR", header);
  png += chunk("sRGB", QByteArray(1, '\0'));  // an ancillary chunk is passed over
  // The stream is cut every idatBytes bytes, so a decoder must join the data across several
  // consecutive IDAT chunks.
  for (qsizetype at = 0; at < stream.size(); at += idatBytes)
    png += chunk("IDAT", stream.mid(at, idatBytes));
  return png + chunk("IEND", {});
}

// Filterings 0 to 4 use one filter throughout; the last cycles 1, 4, 2, 0, 3 down the rows. RGB
// rows of 3, 21 and 99 bytes need padding to QImage's 4-byte lines, while 24 bytes do not. Alpha x
// × 37 + y keeps only its low 8 bits after the shift.
TEST(PlainPng, GivesThePixelsOfQtsDecoderForEveryRowFilter) {
  int (*const filterings[])(int) = {[](int) { return 0; }, [](int) { return 1; },
                                    [](int) { return 2; }, [](int) { return 3; },
                                    [](int) { return 4; }, [](int y) { return (y * 3 + 1) % 5; }};
  // Widths whose rows need padding in the image and whose rows do not.
  const QSize sizes[] = {{1, 1}, {7, 5}, {8, 9}, {33, 4}};
  for (const bool alpha : {false, true}) {
    for (const QSize size : sizes) {
      QImage picture = test::noiseImage(size.width(), size.height(), quint32(size.width()));
      if (alpha) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
          for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, (picture.pixel(x, y) & 0xffffff) | (quint32(x * 37 + y) << 24));
      }
      for (int filtering = 0; filtering < 6; ++filtering) {
        SCOPED_TRACE(testing::Message() << (alpha ? "RGBA " : "RGB ") << size.width() << "x"
                                        << size.height() << ", filtering " << filtering);
        const QByteArray png = filteredPng(picture, alpha, filterings[filtering]);
        // Qt's result is converted to the decoder's format, so the comparison covers pixel values
        // only.
        const std::optional<QImage> decoded = decodePlainPng(png, 4096);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->format(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        const QImage byQt = QImage::fromData(png).convertToFormat(decoded->format());
        ASSERT_EQ(decoded->size(), byQt.size());
        EXPECT_EQ(test::maxChannelDifference(*decoded, byQt), 0);
      }
    }
  }
}

// Each case changes a copy of a file the decoder accepts, so the case's own change is what makes
// it refuse.
TEST(PlainPng, LeavesEveryOtherFileToTheGeneralDecoders) {
  const QImage picture = test::noiseImage(20, 10, 3);
  const QByteArray plain = filteredPng(picture, false, [](int y) { return y % 5; });
  ASSERT_TRUE(decodePlainPng(plain, 4096).has_value());

  // Flipping a bit in the third data byte of the first IDAT leaves its stored CRC wrong.
  QByteArray badCrc = plain;
  badCrc[plain.indexOf("IDAT") + 6] = char(badCrc[plain.indexOf("IDAT") + 6] ^ 1);
  // The uppercase first letter marks the inserted chunk as critical; it is placed before the first
  // IDAT's length field.
  QByteArray unknownCritical = plain;
  unknownCritical.insert(plain.indexOf("IDAT") - 4, chunk("ABCD", "x"));
  // Four bytes of type, 100 of data and four of CRC lead to the point between the first two IDAT
  // chunks.
  QByteArray splitIdat = plain;  // image data chunks must follow each other
  splitIdat.insert(plain.indexOf("IDAT") + 4 + 100 + 4, chunk("tEXt", "a\0b"));
  const QByteArray unknownFilter =
      filteredPng(picture, false, [](int y) { return y == 3 ? 5 : 1; });
  // A limit of 19 is one less than the width of 20; the IEND chunk cut off below is 12 bytes long;
  // the unknown filter 5 is used on row 3 only.
  const struct {
    const char* name;
    QByteArray bytes;
    int maxSide = 4096;
  } cases[] = {
      {"wider than the limit", plain, 19},
      {"interlaced", test::pngFile({.width = 20, .height = 10, .interlaced = true}, 1)},
      {"16 bits a sample", test::pngFile({.width = 20, .height = 10, .bitDepth = 16}, 1)},
      {"palette",
       test::pngFile({.width = 20, .height = 10, .colourType = 3, .paletteSize = 16}, 1)},
      {"grey", test::pngFile({.width = 20, .height = 10, .colourType = 0}, 1)},
      {"a transparent colour",
       test::pngFile({.width = 20, .height = 10, .transparentColour = true}, 1)},
      {"a damaged CRC", badCrc},
      {"an unknown critical chunk", unknownCritical},
      {"image data split by another chunk", splitIdat},
      {"no end chunk", plain.left(plain.size() - 12)},
      {"cut in the image data", plain.left(plain.indexOf("IDAT") + 50)},
      {"an unknown row filter", unknownFilter},
      {"a BMP", test::encodeAs(picture, "BMP")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decodePlainPng(c.bytes, c.maxSide).has_value());
  }
}

}  // namespace
}  // namespace quillet
