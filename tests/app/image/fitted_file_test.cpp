// Fitting while decoding must give exactly what fitting the fully decoded
// image gives, for every layout of the two formats: Qt's own decoders of the
// whole file are the reference.
#include "app/image/fitted_file.h"

#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include "app/image/frame_reader.h"
#include "app/image/image_processor.h"
#include "tests/app/image/image_files.h"
#include "tests/app/image/image_fixtures.h"

namespace quillet {
namespace {

using Outcome = FittedFile::Outcome;

// Small limits reach every case of the rule with small pictures.
constexpr int kMaxSide = 16;
// Every size has at least one side above kMaxSide (16x200 and 17x1 included), so each file must be
// shrunk and rewritten; the shapes run from square to 1001x7 and cover both orientations.
const QSize kSizes[] = {{17, 1},  {1, 17},  {37, 23},  {23, 37}, {100, 3},
                        {3, 100}, {33, 33}, {16, 200}, {1001, 7}};

// The reference is Qt's decode of the whole file, brought to the encoder format and fitted; the
// fitted file is decoded by Qt the same way. Size and format must match before any pixel is
// compared, and only the first differing pixel is reported, to keep the failure short. ASSERT_
// here ends this helper only, not the calling test.
void expectFitsLikeTheFullDecode(const QByteArray& file, int maxSide = kMaxSide) {
  const QImage whole = QImage::fromData(file);
  ASSERT_FALSE(whole.isNull()) << "Qt does not read the file";
  // Both sides go through toEncoderFormat, so the format check compares what the encoder is given,
  // not what each decoder happened to produce.
  const QImage expected = ImageProcessor::fitWithin(toEncoderFormat(whole), maxSide);
  const FittedFile fitted = fitWhileDecoding(file, maxSide);
  ASSERT_EQ(fitted.outcome, Outcome::Rewritten);
  const QImage actual = toEncoderFormat(QImage::fromData(fitted.bytes));
  ASSERT_EQ(actual.size(), expected.size());
  ASSERT_EQ(actual.format(), expected.format());
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      if (actual.pixel(x, y) != expected.pixel(x, y)) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << actual.pixel(x, y)
                      << ", fitting the full decode gives " << expected.pixel(x, y);
        return;
      }
    }
  }
}

TEST(FitWhileDecoding, APngGivesThePixelsOfFittingItsFullDecode) {
  const struct {
    const char* name;
    test::PngLayout layout;
  } layouts[] = {
      {"grey 1", {.colourType = 0, .bitDepth = 1}},
      {"grey 2", {.colourType = 0, .bitDepth = 2}},
      {"grey 4", {.colourType = 0, .bitDepth = 4}},
      {"grey 8", {.colourType = 0, .bitDepth = 8}},
      {"grey 16", {.colourType = 0, .bitDepth = 16}},
      {"grey 1, transparent colour", {.colourType = 0, .bitDepth = 1, .transparentColour = true}},
      {"grey 2, transparent colour", {.colourType = 0, .bitDepth = 2, .transparentColour = true}},
      {"grey 8, transparent colour", {.colourType = 0, .bitDepth = 8, .transparentColour = true}},
      {"grey 16, transparent colour", {.colourType = 0, .bitDepth = 16, .transparentColour = true}},
      {"grey and alpha 8", {.colourType = 4, .bitDepth = 8}},
      {"grey and alpha 16", {.colourType = 4, .bitDepth = 16}},
      {"RGB 8", {.colourType = 2, .bitDepth = 8}},
      {"RGB 16", {.colourType = 2, .bitDepth = 16}},
      {"RGB 8, transparent colour", {.colourType = 2, .bitDepth = 8, .transparentColour = true}},
      {"RGBA 8", {.colourType = 6, .bitDepth = 8}},
      {"RGBA 16", {.colourType = 6, .bitDepth = 16}},
      {"palette 1", {.colourType = 3, .bitDepth = 1, .paletteSize = 2}},
      {"palette 2, indices past the end", {.colourType = 3, .bitDepth = 2, .paletteSize = 3}},
      {"palette 4, partly transparent",
       {.colourType = 3, .bitDepth = 4, .paletteSize = 16, .transparentEntries = 5}},
      {"palette 8", {.colourType = 3, .bitDepth = 8, .paletteSize = 256}},
      {"palette 8, transparent, indices past the end",
       {.colourType = 3, .bitDepth = 8, .paletteSize = 100, .transparentEntries = 100}},
  };
  // The seed counts up across all 21 layouts x 2 interlace modes x 9 sizes, so each of the 378
  // files gets its own seed.
  quint32 seed = 1;
  for (const auto& entry : layouts) {
    for (const bool interlaced : {false, true}) {
      for (const QSize size : kSizes) {
        // The trace names layout, interlacing and size, because a failure inside the helper does
        // not say which of the many files it came from.
        SCOPED_TRACE(testing::Message() << entry.name << (interlaced ? ", interlaced " : " ")
                                        << size.width() << "x" << size.height());
        test::PngLayout layout = entry.layout;
        layout.width = size.width();
        layout.height = size.height();
        layout.interlaced = interlaced;
        expectFitsLikeTheFullDecode(test::pngFile(layout, seed++));
      }
    }
  }
}

TEST(FitWhileDecoding, ABmpGivesThePixelsOfFittingItsFullDecode) {
  const quint32 kBitfields = 3;
  const struct {
    const char* name;
    test::BmpLayout layout;
  } layouts[] = {
      {"1 bit", {.bitCount = 1}},
      {"4 bits", {.bitCount = 4}},
      {"4 bits, 5 colours, indices past the end", {.bitCount = 4, .coloursUsed = 5}},
      {"8 bits", {.bitCount = 8}},
      {"8 bits, 200 colours, a gap before the rows", {.bitCount = 8, .coloursUsed = 200, .gap = 7}},
      {"16 bits", {.bitCount = 16}},
      {"16 bits, 565 masks",
       {.bitCount = 16, .compression = kBitfields, .masks = {0xf800, 0x07e0, 0x001f, 0}}},
      {"16 bits, 4444 masks, version 5",
       {.bitCount = 16,
        .infoSize = 124,
        .compression = kBitfields,
        .masks = {0x0f00, 0x00f0, 0x000f, 0xf000}}},
      {"24 bits", {.bitCount = 24}},
      {"24 bits, version 4", {.bitCount = 24, .infoSize = 108}},
      {"32 bits", {.bitCount = 32}},
      {"32 bits, masks",
       {.bitCount = 32, .compression = kBitfields, .masks = {0xff0000, 0xff00, 0xff, 0}}},
      {"32 bits, alpha mask, version 5",
       {.bitCount = 32,
        .infoSize = 124,
        .compression = kBitfields,
        .masks = {0xff0000, 0xff00, 0xff, 0xff000000}}},
      {"32 bits, 10-bit masks, version 4",
       {.bitCount = 32,
        .infoSize = 108,
        .compression = kBitfields,
        .masks = {0x3ff00000, 0xffc00, 0x3ff, 0}}},
  };
  // As for the PNGs: 14 layouts x 2 row orders x 9 sizes, 252 files, each with its own seed.
  quint32 seed = 1;
  for (const auto& entry : layouts) {
    for (const bool topDown : {false, true}) {
      for (const QSize size : kSizes) {
        SCOPED_TRACE(testing::Message() << entry.name << (topDown ? ", top-down " : " ")
                                        << size.width() << "x" << size.height());
        test::BmpLayout layout = entry.layout;
        layout.width = size.width();
        // A negative height in a BMP header means the rows are stored top to bottom, so each
        // layout is tried in both row orders.
        layout.height = topDown ? -size.height() : size.height();
        expectFitsLikeTheFullDecode(test::bmpFile(layout, seed++));
      }
    }
  }
}

// Qt's reader leaves part of every row of such a file unset, so the file is
// rewritten as RGBA even when it fits; libpng's own reading is the reference.
TEST(FitWhileDecoding, A16BitRgbPngWithATransparentColourGetsItsAlphaSpeltOut) {
  // This test sets its reference from libpng itself, since Qt's whole-file decode cannot be used
  // here.
  quint32 seed = 1;
  for (const bool interlaced : {false, true}) {
    for (const QSize size : {QSize(16, 16), QSize(37, 23), QSize(3, 100)}) {
      SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << interlaced);
      const QByteArray png = test::pngFile({.width = size.width(),
                                            .height = size.height(),
                                            .colourType = 2,
                                            .bitDepth = 16,
                                            .interlaced = interlaced,
                                            .transparentColour = true},
                                           seed++);
      const QImage expected =
          ImageProcessor::fitWithin(toEncoderFormat(test::rgba64ByLibpng(png)), kMaxSide);
      // The reference must itself carry alpha; this shows the transparent colour made it into the
      // image being fitted.
      ASSERT_EQ(expected.format(), QImage::Format_ARGB32);
      const FittedFile fitted = fitWhileDecoding(png, kMaxSide);
      ASSERT_EQ(fitted.outcome, Outcome::Rewritten);
      const QImage actual = toEncoderFormat(QImage::fromData(fitted.bytes));
      ASSERT_EQ(actual.size(), expected.size());
      // A difference of 0 on every channel means the spelt-out alpha and the colours agree exactly
      // with libpng's reading.
      EXPECT_EQ(test::maxChannelDifference(actual, expected), 0);
    }
  }
}

// A reader that judged transparency by the pixels it saw would call the fitted
// image opaque here.
TEST(FitWhileDecoding, TransparencyOnlyInPixelsThatFittingLeavesOutIsKept) {
  // 37x5 pixels, 32 bits, a version 5 header and an alpha mask in the top byte, so each pixel's
  // fourth stored byte is its alpha.
  test::BmpLayout bmpLayout{.width = 37,
                            .height = 5,
                            .bitCount = 32,
                            .infoSize = 124,
                            .compression = 3,
                            .masks = {0xff0000, 0xff00, 0xff, 0xff000000}};
  QByteArray bmp = test::bmpFile(bmpLayout, 3);
  // The file header stores the offset of the pixel data as a little-endian 32-bit value at byte
  // 10.
  const int pixelsAt = qFromLittleEndian<quint32>(bmp.constData() + 10);
  // Every pixel is made fully opaque first; 37 pixels of 4 bytes make a 148-byte row, a multiple
  // of 4, so rows have no padding and pixel i is at 4 * i.
  for (int i = 0; i < 37 * 5; ++i) bmp[pixelsAt + 4 * i + 3] = char(0xff);
  // With a positive height the first stored row is the bottom one, so byte pixelsAt + 7 is the
  // alpha of that row's column 1, set to 0x40.
  bmp[pixelsAt + 4 * 1 + 3] = 0x40;  // column 1 of the bottom row; 37 -> 16 takes 0, 2, 4, ...
  // The full decode sees that one translucent pixel, so its fitted reference has alpha, and the
  // fitted file must match it in format too.
  expectFitsLikeTheFullDecode(bmp);
}

TEST(FitWhileDecoding, LeavesFilesThatFitOrAreNotReadThisWay) {
  // Byte 30 is the compression field of the info header; only the field changes, so the pixel
  // bytes are still plain 8-bit rows under a run-length label.
  QByteArray runLength = test::bmpFile({.width = 40, .height = 4, .bitCount = 8}, 1);
  qToLittleEndian(quint32(1), runLength.data() + 30);  // BI_RLE8
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"PNG that fits", test::pngFile({.width = 16, .height = 16, .colourType = 2}, 1)},
      {"BMP that fits", test::bmpFile({.width = 16, .height = 3}, 1)},
      {"JPEG", test::encodeAs(test::patternImage(40, 30), "JPEG")},
      {"run-length encoded BMP", runLength},
      {"text", "BM but no bitmap"},
  };
  // Each case must come back Unchanged: two fit within 16 already, one is another format, one is
  // run-length encoded, and one starts with "BM" but is not a bitmap.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fitWhileDecoding(c.bytes, kMaxSide).outcome, Outcome::Unchanged);
  }
}

TEST(FitWhileDecoding, ABmpWithRowsMissingIsUndecodable) {
  // Qt's reader would fill in the missing rows; small and large files alike.
  for (const int width : {8, 5000}) {
    SCOPED_TRACE(width);
    // Two ways of missing rows: the last byte cut off, and a header whose height at byte 22 claims
    // 4000 rows over data for 4.
    QByteArray oneByteShort = test::bmpFile({.width = width, .height = 4, .bitCount = 24}, 1);
    oneByteShort.chop(1);
    QByteArray claimsMore = test::bmpFile({.width = width, .height = 4, .bitCount = 24}, 1);
    // The width of 5000 gives 15000-byte rows, so the shortfall is also tried in a much larger
    // file.
    qToLittleEndian(qint32(4000), claimsMore.data() + 22);
    for (const QByteArray& bmp : {oneByteShort, claimsMore})
      EXPECT_EQ(fitWhileDecoding(bmp, kMaxSide).outcome, Outcome::Undecodable);
  }
}

TEST(FitWhileDecoding, APngThatQtRefusesIsUndecodable) {
  const QByteArray png = test::pngFile({.width = 60, .height = 40, .colourType = 2}, 9);
  // The XOR changes a byte 20 bytes after the first "IDAT" tag, inside that chunk, so its stored
  // CRC no longer matches.
  const qsizetype firstPixels = png.indexOf("IDAT");
  QByteArray corrupted = png;
  corrupted[firstPixels + 20] = char(corrupted[firstPixels + 20] ^ 0x55);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"cut inside the pixel data", png.left(firstPixels + 30)},
      {"without its end chunk", png.left(png.size() - 12)},
      {"pixel data that fails its CRC", corrupted},
      {"header only", test::pngHeaderOnly(100'000, 100'000)},
  };
  // The last 12 bytes cut off are the end chunk, which holds only length, type and CRC; the
  // header-only file claims 100000x100000 pixels with no pixel data.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is first shown to be refused by Qt, so Undecodable here agrees with Qt's own
    // judgement of the file.
    EXPECT_TRUE(QImage::fromData(c.bytes).isNull());
    EXPECT_EQ(fitWhileDecoding(c.bytes, kMaxSide).outcome, Outcome::Undecodable);
  }
}

}  // namespace
}  // namespace quillet
