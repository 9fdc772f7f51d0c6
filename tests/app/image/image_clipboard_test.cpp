// Clipboard images over the host's image channel, against a fake host.
#include "app/image/image_clipboard.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <deque>

#include "app/platform/windows_clipboard.h"
#include "core/awaitables.h"
#include "core/wait.h"
#include "tests/app/platform/fake_host.h"

namespace quillet {
namespace {

using codec::MethodCall;
using codec::MethodResult;
using codec::Value;
using std::chrono::milliseconds;

const char* const kImageChannelName = "com.vessant.orrel.quillet.windows.image";

// Saving through a QBuffer gives the encoded file in memory; a failed save fails the test but
// still returns the bytes so far.
QByteArray encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

// Each int is cut to one byte, so values 0 to 255 give those bytes exactly.
QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// The fixed part of the header for a width x height image.
QByteArray expectedHeader(quint32 width, quint32 height) {
  // The header is 124 bytes, each field written little-endian at its offset, and the bytes not
  // written stay zero.
  QByteArray header(124, '\0');
  auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, header.data() + at); };
  auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, header.data() + at); };
  put32(0, 124);
  // The height is written as positive, which the pixel tests below match by expecting the bottom
  // row first.
  put32(4, width);
  put32(8, height);
  put16(12, 1);
  put16(14, 32);
  put32(16, 3);
  // The image size field is width * 4 * height, e.g. 4 for 1x1 and 16 for 2x2.
  put32(20, width * 4 * height);
  put32(24, 11811);
  put32(28, 11811);
  put32(40, 0x00FF0000);
  put32(44, 0x0000FF00);
  put32(48, 0x000000FF);
  put32(52, 0xFF000000);
  put32(56, 0x73524742);
  put32(108, 2);
  return header;
}

class ImageClipboardTest : public testing::Test {
 protected:
  test::FakeHost host_;
  std::vector<MethodCall> calls_;
};

TEST_F(ImageClipboardTest, ReadImageTakesBytesOrNothing) {
  // The replies are used front first: bytes for the first call, then a null value, which readImage
  // gives back as nullopt.
  std::deque<Value> replies{Value(codec::Bytes{0x89, 'P', 'N', 'G'}), Value()};
  host_.handle(kImageChannelName,
               [&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                 calls_.push_back(call);
                 result->success(replies.front());
                 replies.pop_front();
               });
  EXPECT_EQ(waitFor(ImageClipboard::readImage([] { return true; })), QByteArray("\x89PNG"));
  EXPECT_EQ(waitFor(ImageClipboard::readImage([] { return true; })), std::nullopt);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].method, "readImage");
  // readImage sends the method name with no arguments.
  EXPECT_TRUE(calls_[0].arguments.isNull());

  // Not current: the host is not asked.
  EXPECT_EQ(waitFor(ImageClipboard::readImage([] { return false; })), std::nullopt);
  EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(ImageClipboardTest, ReadImageRetriesTheHostsClipboardErrorWithRealWaits) {
  int attempts = 0;
  host_.handle(kImageChannelName, [&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    // The first two attempts fail with the host's clipboard error code and the third succeeds, so
    // readImage gives the third reply after 3 attempts.
    if (++attempts <= 2)
      result->error("Clipboard error", std::string("Unable to open clipboard"));
    else
      result->success(Value(codec::Bytes{'B', 'M'}));
  });
  EXPECT_EQ(waitFor(ImageClipboard::readImage([] { return true; })), QByteArray("BM"));
  EXPECT_EQ(attempts, 3);
}

TEST_F(ImageClipboardTest, ReadImagePassesOtherFailuresOn) {
  host_.handle(kImageChannelName,
               [&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                 calls_.push_back(call);
                 // The first call fails with a host error, which comes out as ChannelError with
                 // its code; the second succeeds with a string instead of bytes, which comes out
                 // as TypeError.
                 if (calls_.size() == 1) result->error("invalid_image", std::nullopt);
                 if (calls_.size() == 2) result->success(Value("not bytes"));
               });
  try {
    waitFor(ImageClipboard::readImage([] { return true; }));
    ADD_FAILURE() << "no failure";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), QStringLiteral("invalid_image"));
  }
  EXPECT_THROW(waitFor(ImageClipboard::readImage([] { return true; })), TypeError);
  EXPECT_EQ(calls_.size(), 2u);

  test::FakeHost noHandler;
  EXPECT_THROW(waitFor(ImageClipboard::readImage([] { return true; })), MissingHandlerError);
}

TEST_F(ImageClipboardTest, WritePngSendsThePngAndItsBitmap) {
  host_.handle(kImageChannelName,
               [&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                 calls_.push_back(call);
                 result->success();
               });
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.setPixel(0, 0, qRgb(10, 20, 30));
  const QByteArray png = encode(pixel, "PNG");

  waitFor(ImageClipboard::writePng(png));

  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].method, "writeImage");
  const auto* map = calls_[0].arguments.getIf<codec::Map>();
  ASSERT_NE(map, nullptr);
  // The arguments are a map of exactly two entries in order, the PNG under "png" and the bitmap
  // under "dib".
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ((*map)[0].first, Value("png"));
  EXPECT_EQ((*map)[1].first, Value("dib"));
  EXPECT_EQ(toByteArray((*map)[0].second), png);
  const QByteArray dib = toByteArray((*map)[1].second).value_or(QByteArray());
  // 124 header bytes plus one 4-byte pixel give 128.
  ASSERT_EQ(dib.size(), 128);
  // qRgb(10, 20, 30) comes out as 30, 20, 10, 255: blue, green, red, then alpha, opaque for an
  // RGB32 pixel.
  EXPECT_EQ(dib, expectedHeader(1, 1) + bytesOf({30, 20, 10, 255}));
}

TEST_F(ImageClipboardTest, EncodeDibWritesBottomUpRowsOfStraightBgra) {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  image.setPixel(1, 0, qRgba(0, 255, 0, 128));
  image.setPixel(0, 1, qRgba(0, 0, 255, 0));
  image.setPixel(1, 1, qRgba(1, 2, 3, 4));
  const QByteArray dib = ImageClipboard::encodeDib(encode(image, "PNG"));
  // The expected bytes show straight alpha: the half-transparent green keeps 255 and the fully
  // transparent blue keeps 255, where premultiplying would lower or clear them.
  EXPECT_EQ(dib,
            expectedHeader(2, 2) + bytesOf({255, 0, 0, 0, 3, 2, 1, 4,           // bottom row first
                                            0, 0, 255, 255, 0, 255, 0, 128}));  // then the top row
}

TEST_F(ImageClipboardTest, EncodeDibMakesEveryPngFullColourWithAlpha) {
  QImage grey(1, 1, QImage::Format_Grayscale8);
  grey.fill(77);

  QImage deep(1, 1, QImage::Format_RGBA64);
  deep.setPixelColor(0, 0, QColor::fromRgba64(0xFFFF, 0x8080, 0x0000, 0xFFFF));

  QImage palette(1, 1, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(0, 0, 0), qRgb(200, 100, 50)});
  palette.setPixel(0, 0, 1);

  struct Case {
    const char* name;
    QImage image;
    QByteArray pixel;
  };
  // Grey 77 turns into 77 for each colour channel; 16-bit samples drop to their high byte, 0xFFFF
  // to 255 and 0x8080 to 128; index 1 of the palette gives its entry (200, 100, 50); each is
  // written as blue, green, red, alpha with alpha 255.
  const Case cases[] = {
      {"8-bit grey", grey, bytesOf({77, 77, 77, 255})},
      {"16-bit samples", deep, bytesOf({0, 128, 255, 255})},
      {"palette", palette, bytesOf({50, 100, 200, 255})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImageClipboard::encodeDib(encode(c.image, "PNG")), expectedHeader(1, 1) + c.pixel);
  }
}

TEST_F(ImageClipboardTest, WritePngRefusesBytesThatAreNotAPngWithoutCallingTheHost) {
  host_.handle(kImageChannelName,
               [&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                 calls_.push_back(call);
                 result->success();
               });
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QByteArray png = encode(image, "PNG");
  // The last two are half of a valid PNG and the 8-byte PNG signature with no chunks after it.
  const QByteArray notPngs[] = {encode(image, "JPEG"), encode(image, "BMP"), QByteArray(),
                                png.left(png.size() / 2), QByteArray("\x89PNG\r\n\x1a\n")};
  for (const QByteArray& bytes : notPngs) {
    try {
      waitFor(ImageClipboard::writePng(bytes));
      ADD_FAILURE() << "no failure";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.message(), QStringLiteral("Expected valid PNG bytes"));
    }
  }
  // Every refusal happens before the host is reached.
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ImageClipboardTest, WritePngPassesTheHostsErrorOn) {
  host_.handle(kImageChannelName, [&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    // Both the host's error code and its message must reach the caller unchanged, through code()
    // and errorMessage().
    result->error("clipboard_write_failed", std::string("Could not write image to clipboard"));
  });
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  try {
    waitFor(ImageClipboard::writePng(encode(image, "PNG")));
    ADD_FAILURE() << "no failure";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), QStringLiteral("clipboard_write_failed"));
    EXPECT_EQ(error.errorMessage(), QStringLiteral("Could not write image to clipboard"));
  }
}

}  // namespace
}  // namespace quillet
