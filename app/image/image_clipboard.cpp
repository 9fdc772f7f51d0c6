/*
 * Reads the clipboard image through the host's image channel, with readWindowsClipboard's retries
 * around each attempt. It writes a PNG together with a version-5 device-independent bitmap, which
 * is built from the PNG on a background worker. encodeDib decodes the bytes strictly as PNG and
 * converts them to RGBA. It then checks that the pixel data fits a 32-bit size field, fills the
 * header, and copies the rows bottom-up with red and blue swapped.
 */
#include "app/image/image_clipboard.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <limits>

#include "app/platform/method_channel.h"
#include "app/platform/windows_clipboard.h"
#include "core/awaitables.h"
#include "core/errors.h"

namespace quillet {

namespace {

constexpr int kV5HeaderSize = 124;
constexpr quint32 kBiBitfields = 3;
constexpr quint32 kPixelsPerMetre = 11811;  // 300 dots per inch
constexpr quint32 kLcsSrgb = 0x73524742;    // 'sRGB'
constexpr quint32 kLcsGmGraphics = 2;

void put32(char* at, quint32 value) {
  qToLittleEndian(value, at);
}
void put16(char* at, quint16 value) {
  qToLittleEndian(value, at);
}

// One attempt at reading: a null reply means there is no image, and any reply that is not bytes is
// a TypeError.
Task<std::optional<QByteArray>> readImageOnce() {
  const codec::Value reply = co_await kImageChannel.invokeMethod("readImage");
  if (reply.isNull()) co_return std::nullopt;
  std::optional<QByteArray> bytes = toByteArray(reply);
  if (!bytes) throw TypeError(QStringLiteral("readImage answered neither bytes nor null"));
  co_return bytes;
}

}  // namespace

Task<std::optional<QByteArray>> ImageClipboard::readImage(std::function<bool()> isCurrent) {
  co_return co_await readWindowsClipboard<QByteArray>(&readImageOnce, std::move(isCurrent));
}

Task<void> ImageClipboard::writePng(QByteArray png) {
  // The bitmap is built before the host is called, so a FormatError from encodeDib means
  // "writeImage" is never sent.
  QByteArray dib = co_await runInBackground([png] { return encodeDib(png); });
  codec::Map arguments{{codec::Value("png"), toValue(png)}, {codec::Value("dib"), toValue(dib)}};
  co_await kImageChannel.invokeMethod("writeImage", codec::Value(std::move(arguments)));
}

QByteArray ImageClipboard::encodeDib(const QByteArray& png) {
  QBuffer buffer;
  buffer.setData(png);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  // No guessing: bytes of another format are not a PNG, even if Qt could
  // read them.
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  if (image.isNull()) throw FormatError(QStringLiteral("Expected valid PNG bytes"));
  // Converting to RGBA8888 makes every scanline R, G, B, A bytes whatever the source format was,
  // and the copy loop below relies on that order.
  image.convertTo(QImage::Format_RGBA8888);

  const qint64 width = image.width();
  const qint64 height = image.height();
  // Computed in 64 bits: for example, 4096 × 4 × 4096 = 67,108,864 bytes. The check keeps the
  // header plus the pixels within a quint32.
  const qint64 pixelBytes = width * 4 * height;
  if (pixelBytes > std::numeric_limits<quint32>::max() - kV5HeaderSize)
    throw FormatError(QStringLiteral("The image is too large for a bitmap"));

  QByteArray dib(kV5HeaderSize + pixelBytes, '\0');
  char* header = dib.data();
  put32(header + 0, kV5HeaderSize);
  put32(header + 4, static_cast<quint32>(width));
  put32(header + 8, static_cast<quint32>(height));  // positive: bottom-up rows
  put16(header + 12, 1);                            // planes
  put16(header + 14, 32);                           // bits per pixel
  put32(header + 16, kBiBitfields);
  put32(header + 20, static_cast<quint32>(pixelBytes));
  put32(header + 24, kPixelsPerMetre);
  put32(header + 28, kPixelsPerMetre);
  // 32, 36: colours used and important colours stay 0.
  put32(header + 40, 0x00FF0000);  // red mask
  put32(header + 44, 0x0000FF00);  // green mask
  put32(header + 48, 0x000000FF);  // blue mask
  put32(header + 52, 0xFF000000);  // alpha mask
  put32(header + 56, kLcsSrgb);
  // 60..107: end points and gammas stay 0.
  put32(header + 108, kLcsGmGraphics);
  // 112..123: profile offset, profile size and reserved stay 0.

  auto* out = reinterpret_cast<uchar*>(dib.data() + kV5HeaderSize);
  // Rows run from last to first because of the positive height: with two rows, row 1 is written
  // first.
  for (qint64 row = height - 1; row >= 0; --row) {
    const uchar* in = image.constScanLine(static_cast<int>(row));
    for (qint64 x = 0; x < width; ++x, in += 4, out += 4) {
      // The masks place red in bits 16–23, so each little-endian pixel is stored as the bytes B,
      // G, R, A.
      out[0] = in[2];  // blue
      out[1] = in[1];  // green
      out[2] = in[0];  // red
      out[3] = in[3];  // alpha
    }
  }
  return dib;
}

}  // namespace quillet
