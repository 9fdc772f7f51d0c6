/*
 * Tests ImageProcessor. prepare takes clipboard bytes of one byte up to 52,428,800 bytes and
 * decodes them by their content. It fits the picture within 4096 pixels and encodes a full-size
 * WebP at quality 85, plus a thumbnail fitted within 320 pixels at quality 78. It also gives an
 * MD5 id and a SHA-256 legacy hash of the bytes as delivered. Expected files come from libwebp's
 * own encoder and decoder (referenceWebp, inspectWebp), so outputs must match byte for byte, not
 * just look alike. Failures arrive as FormatError and are checked by their exact text; fitWithin's
 * sampling, animations and webpToPng are covered as well.
 */
#include "app/image/image_processor.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <functional>

#include "app/image/webp_codec.h"
#include "core/errors.h"
#include "tests/app/image/image_files.h"
#include "tests/app/image/image_fixtures.h"

namespace quillet {
namespace {

using test::encodeAs;
using test::gifAnimation;
using test::gifColor;
using test::inspectWebp;
using test::patternImage;
using test::referenceWebp;

// Compared as exact text, so a changed message in the processor must be changed here as well.
const char kSizeUnsupported[] = "Clipboard image size is unsupported";
const char kFormatUnsupported[] = "The clipboard image format is unsupported";
const char kImageTooLong[] = "Compressed image exceeds the 20 MB limit";
const char kThumbnailTooLong[] = "Compressed thumbnail exceeds the 2 MB limit";
const char kStoredUndecodable[] = "Stored image cannot be decoded";

// The text of the FormatError that fn raises; an empty text (and a failed
// test) when it raises nothing or something else.
QString formatErrorOf(const std::function<void()>& fn) {
  // The FormatError handler is listed first, so it is the one that matches even if FormatError
  // derives from std::exception.
  try {
    fn();
  } catch (const FormatError& error) {
    return error.message();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "not a FormatError: " << error.what();
    return {};
  }
  // Reached only when fn returns normally.
  ADD_FAILURE() << "no failure";
  return {};
}

// An opaque picture of one colour.
QImage flat(QSize size, const QColor& colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QImage decodePng(const QByteArray& png) {
  // Checking the signature means a result in any other format fails, even one Qt could decode.
  EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
  return QImage::fromData(png, "PNG");
}

// The size a WebP file declares, without decoding it.
QSize webpSize(const QByteArray& webp) {
  // Only the header is parsed, so the sizes of the large outputs below are checked without
  // decoding their pixels.
  int width = 0, height = 0;
  WebPGetInfo(reinterpret_cast<const uint8_t*>(webp.constData()), std::size_t(webp.size()), &width,
              &height);
  return {width, height};
}

// One processor is shared by every test; prepare and webpToPng are called on it as const.
const ImageProcessor processor;

// 52,428,800 is 50 × 1024 × 1024. The zeros after the end chunk are ignored by the decoder but
// still count towards the length and the digest. One byte more and no bytes at all both fail with
// the size message, not the format message.
TEST(ImageProcessorPrepare, InputOfOneByteToFiftyMebibytesIsAccepted) {
  // A PNG padded behind its end chunk: still an image, of the exact length.
  QByteArray atLimit = encodeAs(patternImage(16, 8), "PNG");
  atLimit.resize(52'428'800, '\0');
  const PreparedClipboardImage prepared = processor.prepare(atLimit);
  EXPECT_EQ(prepared.width(), 16);
  EXPECT_EQ(prepared.height(), 8);
  EXPECT_EQ(prepared.imageId(), QCryptographicHash::hash(atLimit, QCryptographicHash::Md5).toHex());

  EXPECT_EQ(formatErrorOf([&] { (void)processor.prepare(atLimit + '\0'); }), kSizeUnsupported);
  EXPECT_EQ(formatErrorOf([&] { (void)processor.prepare(QByteArray()); }), kSizeUnsupported);
}

TEST(ImageProcessorPrepare, BytesThatAreNoImageAreRefused) {
  const QByteArray png = encodeAs(patternImage(64, 64), "PNG");
  const QByteArray webp = referenceWebp(patternImage(64, 64), 80);
  // None of these gives a usable picture: a bare signature, a header without pixel data, sizes
  // declared far beyond reason, or 8193 × 8192 (one column more than 8192 × 8192), a truncated or
  // empty WebP, and SVG text, which Qt could render.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"text", "just some copied words"},
      {"one byte", "x"},
      {"PNG signature only", png.left(8)},
      {"PNG header without pixels", test::pngHeaderOnly(64, 64)},
      {"PNG declaring 100000 x 100000", test::pngHeaderOnly(100'000, 100'000)},
      {"PNG declaring 8193 x 8192", test::pngHeaderOnly(8193, 8192)},
      {"WebP cut short", webp.left(webp.size() / 2)},
      {"RIFF container that is no WebP", QByteArray("RIFF\x10\0\0\0WEBPVP8 \0\0\0\0", 20)},
      {"vector drawing",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
       "<rect width=\"10\" height=\"10\"/></svg>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatErrorOf([&] { (void)processor.prepare(c.bytes); }), kFormatUnsupported);
  }
}

// One picture in five containers; the GIF is drawn in a palette colour so it survives exactly.
// Each must come out as one lossy frame of 40 × 30.
TEST(ImageProcessorPrepare, DecodesTheFormatFromTheContent) {
  const QImage picture = patternImage(40, 30);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"PNG", encodeAs(picture, "PNG")},
      {"BMP", encodeAs(picture, "BMP")},
      {"JPEG", encodeAs(picture, "JPEG")},
      {"WebP", referenceWebp(picture, 90)},
      {"GIF of one frame", gifAnimation({flat({40, 30}, gifColor(3, 4, 1))}, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedClipboardImage prepared = processor.prepare(c.bytes);

    EXPECT_EQ(prepared.width(), 40);
    EXPECT_EQ(prepared.height(), 30);
    const test::WebpFacts image = inspectWebp(prepared.imageWebp());
    EXPECT_TRUE(image.valid && image.lossy);
    EXPECT_EQ(image.frames, 1);
    EXPECT_EQ(QSize(image.width, image.height), QSize(40, 30));
  }
}

// Matching referenceWebp at these qualities and methods means the processor uses libwebp's
// defaults for everything else. The digests are of the PNG bytes, written as lowercase hex of 32
// and 64 digits.
TEST(ImageProcessorPrepare, EncodesAtQualities85And78AndDigestsTheDeliveredBytes) {
  // 300 x 200 fits both limits: the thumbnail holds the very same pixels.
  const QImage picture = patternImage(300, 200);
  const QByteArray png = encodeAs(picture, "PNG");
  const PreparedClipboardImage prepared = processor.prepare(png);

  EXPECT_EQ(prepared.imageWebp(), referenceWebp(picture, 85, ImageProcessor::kImageMethod));
  EXPECT_EQ(prepared.thumbnailWebp(), referenceWebp(picture, 78, ImageProcessor::kThumbnailMethod));
  EXPECT_EQ(prepared.imageId(), QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex());
  EXPECT_EQ(prepared.legacyHash(),
            QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(prepared.imageId()).hasMatch());
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(prepared.legacyHash()).hasMatch());
}

// Opaque and translucent PNG files of a screenshot's kind: both files are
// those of Qt's decode, the thumbnail sampled from the full-size pixels.
TEST(ImageProcessorPrepare, AnRgbOrRgbaPngGivesTheFilesOfItsPixels) {
  // The thumbnail is fitted from the decoded pixels: for 700 × 500 that gives 320 × 229, since 500
  // × 320 / 700 = 228.57 rounds to 229.
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
    SCOPED_TRACE(int(format));
    const QImage picture = patternImage(700, 500, format);
    const PreparedClipboardImage prepared = processor.prepare(encodeAs(picture, "PNG"));
    EXPECT_EQ(prepared.imageWebp(), referenceWebp(picture, 85, ImageProcessor::kImageMethod));
    EXPECT_EQ(prepared.thumbnailWebp(), referenceWebp(ImageProcessor::fitWithin(picture, 320), 78,
                                                      ImageProcessor::kThumbnailMethod));
  }
}

// The same pixels in two containers: the digests follow the delivered bytes and differ, while the
// WebP follows the pixels and is identical.
TEST(ImageProcessorPrepare, ThePngAndTheBmpOfOnePictureGetDifferentIds) {
  const QImage picture = patternImage(50, 20);
  const PreparedClipboardImage fromPng = processor.prepare(encodeAs(picture, "PNG"));
  const PreparedClipboardImage fromBmp = processor.prepare(encodeAs(picture, "BMP"));
  EXPECT_NE(fromPng.imageId(), fromBmp.imageId());
  EXPECT_NE(fromPng.legacyHash(), fromBmp.legacyHash());
  EXPECT_EQ(fromPng.imageWebp(), fromBmp.imageWebp());
}

// 5000 × 40 fits to 4096 × 33 (32.77 rounded). Its thumbnail is 320 × 3 (2.58 rounded); the source
// fitted directly is also 320 × 3 (2.56 rounded), but sampled from other pixels, which the
// assertion below shows.
TEST(ImageProcessorPrepare, FitsIntoFourThousandPixelsAndTheThumbnailFromTheFittedImage) {
  const QImage source = patternImage(5000, 40);
  const PreparedClipboardImage prepared = processor.prepare(encodeAs(source, "PNG"));
  const QImage full = ImageProcessor::fitWithin(source, 4096);
  ASSERT_EQ(full.size(), QSize(4096, 33));
  EXPECT_EQ(prepared.width(), 4096);
  EXPECT_EQ(prepared.height(), 33);
  EXPECT_EQ(prepared.imageWebp(), referenceWebp(full, 85, ImageProcessor::kImageMethod));
  // Sampling the source directly would pick other columns and rows.
  const QImage thumbnail = ImageProcessor::fitWithin(full, 320);
  ASSERT_NE(test::maxChannelDifference(thumbnail, ImageProcessor::fitWithin(source, 320)), 0);
  EXPECT_EQ(prepared.thumbnailWebp(),
            referenceWebp(thumbnail, 78, ImageProcessor::kThumbnailMethod));
}

// The reported size is that of the fitted image, not the source; the thumbnail's height of 0.08 is
// raised to 1.
TEST(ImageProcessorPrepare, ReportsTheSizeOfTheFullSizeImage) {
  const PreparedClipboardImage prepared = processor.prepare(encodeAs(patternImage(4097, 1), "PNG"));
  EXPECT_EQ(prepared.width(), 4096);
  EXPECT_EQ(prepared.height(), 1);
  const test::WebpFacts thumbnail = inspectWebp(prepared.thumbnailWebp());
  EXPECT_EQ(QSize(thumbnail.width, thumbnail.height), QSize(320, 1));
}

// Far more pixels than a decoder should hold at once, in small files: the
// rows are flat bands, as in a long page of text.
TEST(ImageProcessorPrepare, FitsPngAndBmpFilesOfAnySize) {
  // The row buffer keeps its content between calls, so writing only every 700th row makes bands
  // 700 rows tall; the value also changes every 480 bytes across a row.
  auto bands = [](int rowBytes) {
    return [rowBytes](int y, uchar* row) {
      if (y % 700 != 0) return;  // the row is handed back as it was left
      for (int x = 0; x < rowBytes; ++x) row[x] = uchar((y / 700 * 37 + x / 480) & 0xff);
    };
  };
  // 30000 x 3000 pixels of 1 bit: the header of one row, then bands of rows.
  QByteArray bmp = test::bmpFile({.width = 30'000, .height = 1, .bitCount = 1}, 4);
  // 30000 bits make 3750 bytes, padded to a multiple of four: 3752.
  const int rowBytes = 3752;
  // The single row from bmpFile is replaced by 3000 rows in six bands of 500, alternating between
  // two bit patterns.
  bmp.chop(rowBytes);
  for (int band = 0; band < 6; ++band)
    bmp.append(QByteArray(500 * rowBytes, band % 2 ? '\xf0' : '\x0f'));
  // The file size, height and image size fields of the BMP header, at offsets 2, 22 and 34, are
  // patched to match the appended rows.
  qToLittleEndian(quint32(bmp.size()), bmp.data() + 2);
  qToLittleEndian(quint32(3000), bmp.data() + 22);
  qToLittleEndian(quint32(3000 * rowBytes), bmp.data() + 34);
  // Fitted sizes: 1920 × 36000 gives width 1920 × 4096 / 36000 = 218.45, so 218; 30000 × 3000
  // gives height 409.6, so 410.
  const struct {
    const char* name;
    QByteArray bytes;
    QSize fitted;
  } cases[] = {
      {"full-page screenshot, 1920 x 36000 PNG",
       test::streamedPngFile({.width = 1920, .height = 36'000, .colourType = 2}, bands(1920 * 3)),
       {218, 4096}},
      {"9000 x 9000 grey PNG",
       test::streamedPngFile({.width = 9000, .height = 9000, .colourType = 0}, bands(9000)),
       {4096, 4096}},
      {"30000 x 3000 BMP of 1 bit", bmp, {4096, 410}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedClipboardImage prepared = processor.prepare(c.bytes);
    EXPECT_EQ(QSize(prepared.width(), prepared.height()), c.fitted);
    EXPECT_EQ(webpSize(prepared.imageWebp()), c.fitted);
    const QSize thumbnail = webpSize(prepared.thumbnailWebp());
    EXPECT_EQ(qMax(thumbnail.width(), thumbnail.height()), 320);
  }
}

// A fully transparent picture must keep alpha in both files, with alpha 0 where it is decoded; an
// opaque picture must give a file without alpha.
TEST(ImageProcessorPrepare, KeepsTransparency) {
  QImage picture = patternImage(64, 64, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  const PreparedClipboardImage transparent = processor.prepare(encodeAs(picture, "PNG"));
  EXPECT_TRUE(inspectWebp(transparent.imageWebp()).hasAlpha);
  EXPECT_TRUE(inspectWebp(transparent.thumbnailWebp()).hasAlpha);
  EXPECT_EQ(qAlpha(inspectWebp(transparent.imageWebp()).firstFrame.pixel(10, 10)), 0);
  const PreparedClipboardImage opaque = processor.prepare(encodeAs(patternImage(64, 64), "PNG"));
  EXPECT_FALSE(inspectWebp(opaque.imageWebp()).hasAlpha);
}

// The frames are drawn in palette colours, so the GIF holds them exactly; lossy encoding may then
// move each channel by at most 8. 120 ms survives the GIF's hundredths as 12 hundredths, and loop
// count 0 means for ever.
TEST(ImageProcessorPrepare, AnAnimatedGifKeepsEveryFrame) {
  const QList<QColor> colours = {gifColor(7, 0, 0), gifColor(0, 7, 0), gifColor(0, 0, 3)};
  QList<QImage> frames;
  for (const QColor& colour : colours) frames.append(flat({48, 32}, colour));
  const PreparedClipboardImage prepared = processor.prepare(gifAnimation(frames, 120));

  EXPECT_EQ(prepared.width(), 48);
  EXPECT_EQ(prepared.height(), 32);
  for (const QByteArray& webp : {prepared.imageWebp(), prepared.thumbnailWebp()}) {
    const test::WebpFacts facts = inspectWebp(webp);
    EXPECT_TRUE(facts.valid && facts.lossy);
    EXPECT_EQ(facts.frames, 3);
    EXPECT_EQ(facts.durationsMs, QList<int>({120, 120, 120}));
    EXPECT_EQ(facts.loopCount, 0);
    EXPECT_LE(test::maxChannelDifference(facts.firstFrame, frames.first()), 8);
  }
}

// A GIF repeat count counts extra plays, while a WebP loop count counts all plays: no extension
// plays once and gives 1, 2 repeats give 3, and 0 (for ever) stays 0.
TEST(ImageProcessorPrepare, AnAnimationKeepsHowOftenItPlays) {
  const QList<QImage> frames = {flat({8, 8}, gifColor(7, 7, 3)), flat({8, 8}, gifColor(0, 0, 0))};
  const struct {
    int gifLoops;   // -1: no looping extension, the GIF plays once
    int webpLoops;  // 0: for ever
  } cases[] = {{-1, 1}, {0, 0}, {2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gifLoops);
    const PreparedClipboardImage prepared = processor.prepare(gifAnimation(frames, 50, c.gifLoops));
    EXPECT_EQ(inspectWebp(prepared.imageWebp()).loopCount, c.webpLoops);
  }
}

// 4100 × 8 fits to 4096 × 8 (7.99 rounded), and its thumbnail to 320 × 1 (0.625 rounded); every
// frame must be fitted, not just the first.
TEST(ImageProcessorPrepare, FitsEveryFrameOfAWideAnimation) {
  const QList<QImage> frames = {patternImage(4100, 8), patternImage(4100, 8).mirrored(true, false)};
  const PreparedClipboardImage prepared = processor.prepare(gifAnimation(frames, 100));
  EXPECT_EQ(prepared.width(), 4096);
  EXPECT_EQ(prepared.height(), 8);
  const test::WebpFacts image = inspectWebp(prepared.imageWebp());
  EXPECT_EQ(image.frames, 2);
  EXPECT_EQ(QSize(image.width, image.height), QSize(4096, 8));
  const test::WebpFacts thumbnail = inspectWebp(prepared.thumbnailWebp());
  EXPECT_EQ(thumbnail.frames, 2);
  EXPECT_EQ(QSize(thumbnail.width, thumbnail.height), QSize(320, 1));
}

// WebP durations are kept to the millisecond, so 70 and 30 must come back exactly.
TEST(ImageProcessorPrepare, AnAnimatedWebpKeepsEveryFrame) {
  webp::AnimationEncoder encoder(QSize(20, 10), 0, 90);
  encoder.addFrame(flat({20, 10}, Qt::red), 70);
  encoder.addFrame(flat({20, 10}, Qt::blue), 30);
  const PreparedClipboardImage prepared = processor.prepare(encoder.finish());
  const test::WebpFacts facts = inspectWebp(prepared.imageWebp());
  EXPECT_EQ(facts.frames, 2);
  EXPECT_EQ(facts.durationsMs, QList<int>({70, 30}));
}

// 10001 frames of one pixel each: refused as unsupported, however small the file.
TEST(ImageProcessorPrepare, RefusesAnAnimationOfTooManyFrames) {
  QList<QImage> frames;
  for (int i = 0; i <= 10'000; ++i) frames.append(flat({1, 1}, gifColor(i % 8, 0, 0)));
  EXPECT_EQ(formatErrorOf([&] { (void)processor.prepare(gifAnimation(frames, 10)); }),
            kFormatUnsupported);
}

// Noise compresses worst, so the files are large. The sizes from an ordinary prepare serve as
// limits: exactly that size passes, one byte less fails.
TEST(ImageProcessorPrepare, WebpLimitsAreInclusive) {
  const QByteArray still = encodeAs(test::noiseImage(400, 300, 7), "PNG");
  const QByteArray animation =
      gifAnimation({test::noiseImage(400, 300, 8), test::noiseImage(400, 300, 9)}, 100);
  for (const QByteArray& input : {still, animation}) {
    // The sizes of this run are the thresholds the cases below are built from.
    const PreparedClipboardImage unlimited = processor.prepare(input);
    const qint64 image = unlimited.imageWebp().size();
    const qint64 thumbnail = unlimited.thumbnailWebp().size();
    const struct {
      qint64 maxImage, maxThumbnail;
      const char* error;  // null: succeeds
    } cases[] = {
        {image, thumbnail, nullptr},
        {image - 1, thumbnail, kImageTooLong},
        {image, thumbnail - 1, kThumbnailTooLong},
        {image - 1, thumbnail - 1, kImageTooLong},  // the full-size image is checked first
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.maxImage << " " << c.maxThumbnail);
      if (!c.error) {
        EXPECT_EQ(ImageProcessor::prepareWithLimits(input, c.maxImage, c.maxThumbnail).imageWebp(),
                  unlimited.imageWebp());
      } else {
        EXPECT_EQ(formatErrorOf([&] {
                    (void)ImageProcessor::prepareWithLimits(input, c.maxImage, c.maxThumbnail);
                  }),
                  c.error);
      }
    }
  }
}

// The longer side becomes maxSide; the other becomes short × maxSide / long, rounded half away
// from zero and raised to at least 1. For example, 601 × 320 / 1000 = 192.32 gives 192.
TEST(ImageProcessorFitWithin, FitsTheLongerSideWithRoundingAndClamping) {
  const struct {
    QSize source;
    int maxSide;
    QSize expected;
  } cases[] = {
      {{4096, 100}, 4096, {4096, 100}},  // fits: unchanged
      {{4097, 1}, 4096, {4096, 1}},
      {{10'000, 1}, 4096, {4096, 1}},  // 0.41 rounds to 0 and is raised to 1
      {{1, 10'000}, 4096, {1, 4096}},
      {{5000, 5000}, 4096, {4096, 4096}},
      {{8192, 5}, 4096, {4096, 3}},  // 2.5 rounds away from zero
      {{8192, 3}, 4096, {4096, 2}},  // 1.5 likewise
      {{300, 200}, 320, {300, 200}},
      {{1000, 601}, 320, {320, 192}},  // 192.32
      {{641, 3}, 320, {320, 1}},       // 1.4977
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height());
    const QImage source = patternImage(c.source.width(), c.source.height(), QImage::Format_ARGB32);
    const QImage fitted = ImageProcessor::fitWithin(source, c.maxSide);
    ASSERT_EQ(fitted.size(), c.expected);
    // An image that already fits must come back sharing the source's pixel buffer; both images are
    // const, so reading constBits does not detach either of them.
    if (c.expected == c.source) {
      EXPECT_EQ(fitted.constBits(), source.constBits()) << "copied although it fits";
      continue;
    }
    // Each fitted pixel must be the source pixel at floor(x × width / newWidth) in each axis,
    // computed in 64 bits so the product cannot overflow.
    int wrong = 0;
    for (int y = 0; y < fitted.height(); ++y)
      for (int x = 0; x < fitted.width(); ++x)
        wrong += fitted.pixel(x, y) !=
                 source.pixel(static_cast<int>(qint64(x) * source.width() / fitted.width()),
                              static_cast<int>(qint64(y) * source.height() / fitted.height()));
    EXPECT_EQ(wrong, 0) << "pixels not sampled at floor(x * w / newWidth)";
  }
}

// A null image stays null rather than failing.
TEST(ImageProcessorFitWithin, KeepsAnImageWithoutPixels) {
  EXPECT_TRUE(ImageProcessor::fitWithin(QImage(), 320).isNull());
}

// Empty bytes, text, a truncated WebP and a PNG without pixels all fail with the stored-image
// message.
TEST(ImageProcessorWebpToPng, UndecodableBytesAreRefused) {
  const QByteArray webp = referenceWebp(patternImage(64, 64), 80);
  for (const QByteArray& bytes : {QByteArray(), QByteArray("no picture at all"),
                                  webp.left(webp.size() / 2), test::pngHeaderOnly(5, 5)}) {
    EXPECT_EQ(formatErrorOf([&] { (void)processor.webpToPng(bytes); }), kStoredUndecodable);
  }
}

// The PNG of a stored WebP must hold exactly libwebp's decode of it; PNG input is also accepted,
// and its pixels come back unchanged.
TEST(ImageProcessorWebpToPng, GivesThePixelsOfTheStoredImage) {
  const PreparedClipboardImage prepared =
      processor.prepare(encodeAs(patternImage(90, 60, QImage::Format_ARGB32), "PNG"));
  const QImage fromWebp = decodePng(processor.webpToPng(prepared.imageWebp()));
  const test::WebpFacts facts = inspectWebp(prepared.imageWebp());
  ASSERT_EQ(fromWebp.size(), QSize(90, 60));
  EXPECT_EQ(test::maxChannelDifference(fromWebp, facts.firstFrame), 0);

  const QImage picture = patternImage(33, 17, QImage::Format_ARGB32);
  const QImage fromPng = decodePng(processor.webpToPng(encodeAs(picture, "PNG")));
  ASSERT_EQ(fromPng.size(), picture.size());
  EXPECT_EQ(test::maxChannelDifference(fromPng, picture), 0);
}

// For an animation only the first frame is converted.
TEST(ImageProcessorWebpToPng, GivesTheFirstFrameOfAnAnimation) {
  const PreparedClipboardImage prepared = processor.prepare(
      gifAnimation({flat({16, 16}, gifColor(7, 0, 0)), flat({16, 16}, gifColor(0, 7, 0))}, 100));
  const QImage png = decodePng(processor.webpToPng(prepared.imageWebp()));
  EXPECT_EQ(test::maxChannelDifference(png, inspectWebp(prepared.imageWebp()).firstFrame), 0);
}

}  // namespace
}  // namespace quillet
