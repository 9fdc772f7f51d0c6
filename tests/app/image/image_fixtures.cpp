/*
 * Builds pictures and encoded files for the image tests, and inspects WebP output. patternImage
 * and noiseImage make deterministic pictures, and encodeAs runs them through Qt's writers.
 * gifAnimation and pngHeaderOnly write files byte by byte, and referenceWebp encodes through
 * libwebp. inspectWebp reports a WebP's canvas, frames and first frame, and maxChannelDifference
 * compares two images. A failed encode aborts the process instead of returning an empty file.
 */
#include "tests/app/image/image_fixtures.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtEndian>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <cstdlib>

namespace quillet::test {

// Red is x mod 256, green the next byte of x and blue y mod 256, while alpha drops by one for
// every 256 rows. For example, pixel (300, 10) is red 44, green 1, blue 10, alpha 255.
QImage patternImage(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x)
      line[x] = qRgba(x & 0xff, (x >> 8) & 0xff, y & 0xff, 0xff - ((y >> 8) & 0x7f));
  }
  return image.convertToFormat(format);
}

// Each pixel is a random 32-bit value with its alpha byte forced to 255, so a seed always gives
// the same opaque picture.
QImage noiseImage(int width, int height, quint32 seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(seed);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    random.fillRange(line, static_cast<qsizetype>(width));
    for (int x = 0; x < width; ++x) line[x] |= 0xff000000u;
  }
  return image;
}

QByteArray encodeAs(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) std::abort();
  return bytes;
}

namespace {

void putLe16(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xff));
  out.append(static_cast<char>((value >> 8) & 0xff));
}

// Quantises to 3 bits of red, 3 of green and 2 of blue with rounding, laid out as rrrgggbb. Pure
// red gives (255 * 7 + 127) / 255 = 7, so index 7 << 5 = 224.
int paletteIndex(QRgb pixel) {
  return ((qRed(pixel) * 7 + 127) / 255) << 5 | ((qGreen(pixel) * 7 + 127) / 255) << 2 |
         ((qBlue(pixel) * 3 + 127) / 255);
}

// LZW with a clear code before every run of codes short enough that the code
// width never grows past 9 bits: larger than compressed, but any decoder reads it.
QByteArray lzwLiterals(const QImage& frame) {
  const int clear = 256, end = 257;
  QByteArray packed;
  quint32 bits = 0;
  int count = 0;
  // Appends a 9-bit code, least significant bit first, emitting each byte as it fills.
  auto put = [&](int code) {
    bits |= quint32(code) << count;
    count += 9;
    while (count >= 8) {
      packed.append(static_cast<char>(bits & 0xff));
      bits >>= 8;
      count -= 8;
    }
  };
  int sinceClear = 0;
  put(clear);
  for (int y = 0; y < frame.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
    for (int x = 0; x < frame.width(); ++x) {
      // The decoder's table starts at 258 entries and grows by one per code, so 250 codes reach
      // 508, below the 512 at which codes would widen to 10 bits.
      if (sinceClear == 250) {
        put(clear);
        sinceClear = 0;
      }
      put(paletteIndex(line[x]));
      ++sinceClear;
    }
  }
  put(end);
  // Leftover bits are padded into a final byte.
  if (count > 0) packed.append(static_cast<char>(bits & 0xff));
  QByteArray blocks;
  // Sub-blocks of at most 255 bytes, each led by its length, with a zero-length block ending the
  // data.
  for (qsizetype at = 0; at < packed.size(); at += 255) {
    const QByteArray block = packed.mid(at, 255);
    blocks.append(static_cast<char>(block.size()));
    blocks.append(block);
  }
  blocks.append('\0');
  return blocks;
}

}  // namespace

// Maps the palette's levels back to 0 to 255, so index 224 (levels 7, 0, 0) becomes (255, 0, 0).
QColor gifColor(int red8, int green8, int blue4) {
  return QColor(red8 * 255 / 7, green8 * 255 / 7, blue4 * 255 / 3);
}

// Every frame covers the first frame's full size and uses the fixed global palette. Delays are
// stored in hundredths of a second, so 105 ms becomes 10. A negative loops value leaves out the
// looping extension.
QByteArray gifAnimation(const QList<QImage>& frames, int delayMs, int loops) {
  const int width = frames.first().width(), height = frames.first().height();
  QByteArray gif("GIF89a");
  putLe16(gif, width);
  putLe16(gif, height);
  gif.append("\xf7\x00\x00", 3);  // 256-colour global table
  for (int i = 0; i < 256; ++i) {
    const QColor colour = gifColor(i >> 5, (i >> 2) & 7, i & 3);
    gif.append(static_cast<char>(colour.red()));
    gif.append(static_cast<char>(colour.green()));
    gif.append(static_cast<char>(colour.blue()));
  }
  if (loops >= 0) {
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
    putLe16(gif, loops);
    gif.append('\0');
  }
  for (const QImage& frame : frames) {
    const QImage pixels = frame.convertToFormat(QImage::Format_RGB32);
    gif.append("\x21\xf9\x04\x04", 4);  // graphic control: keep the frame
    putLe16(gif, delayMs / 10);
    gif.append("\x00\x00", 2);
    gif.append('\x2c');
    putLe16(gif, 0);
    putLe16(gif, 0);
    putLe16(gif, width);
    putLe16(gif, height);
    gif.append('\0');
    gif.append('\x08');  // minimum code size
    gif.append(lzwLiterals(pixels));
  }
  gif.append('\x3b');
  return gif;
}

// The CRC-32 that closes every PNG chunk.
static quint32 pngCrc(const QByteArray& bytes) {
  // Bitwise form with no lookup table: an all-ones start, one reflected shift per bit, and an
  // inverted result.
  quint32 crc = 0xffffffffu;
  for (char c : bytes) {
    crc ^= static_cast<quint8>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Only a signature, an IHDR for the given size and an IEND, with no image data, so a reader learns
// the size but can decode no pixels.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
  QByteArray ihdr("IHDR");
  char field[4];
  qToBigEndian(width, field);
  ihdr.append(field, 4);
  qToBigEndian(height, field);
  ihdr.append(field, 4);
  ihdr.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  qToBigEndian(quint32(13), field);
  png.append(field, 4);
  png.append(ihdr);
  qToBigEndian(pngCrc(ihdr), field);
  png.append(field, 4);
  png.append(QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12));
  return png;
}

WebpFacts inspectWebp(const QByteArray& webp) {
  WebpFacts facts;
  WebPData data{reinterpret_cast<const uint8_t*>(webp.constData()),
                static_cast<size_t>(webp.size())};
  WebPDemuxer* demux = WebPDemux(&data);
  // When the demuxer rejects the data, valid stays false and every other field keeps its default.
  if (!demux) return facts;
  facts.valid = true;
  facts.width = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
  facts.height = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
  facts.loopCount = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_LOOP_COUNT));
  // lossy starts true and is cleared by any frame whose features cannot be read or whose format is
  // not 1.
  facts.lossy = true;
  WebPIterator frame;
  if (WebPDemuxGetFrame(demux, 1, &frame)) {
    do {
      ++facts.frames;
      facts.durationsMs.append(frame.duration);
      facts.hasAlpha = facts.hasAlpha || frame.has_alpha;
      WebPBitstreamFeatures features;
      if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) != VP8_STATUS_OK ||
          features.format != 1)
        facts.lossy = false;
    } while (WebPDemuxNextFrame(&frame));
    WebPDemuxReleaseIterator(&frame);
  }
  WebPDemuxDelete(demux);

  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  // Only the first frame is decoded, as the composited canvas; copy() detaches the image from the
  // decoder's buffer before that buffer is freed.
  if (decoder && WebPAnimDecoderGetNext(decoder, &canvas, &timestamp))
    facts.firstFrame =
        QImage(canvas, facts.width, facts.height, facts.width * 4, QImage::Format_ARGB32).copy();
  WebPAnimDecoderDelete(decoder);
  return facts;
}

// libwebp's writer callback appends each piece to the QByteArray in custom_ptr and returns 1 so
// encoding continues.
static int appendWebp(const uint8_t* data, size_t size, const WebPPicture* picture) {
  static_cast<QByteArray*>(picture->custom_ptr)
      ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  return 1;
}

QByteArray referenceWebp(const QImage& image, int quality, int method) {
  // Both 32-bit formats are B, G, R, A bytes in memory (0xff alpha for RGB32).
  const bool bgra =
      image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
  const QImage pixels = bgra ? image : image.convertToFormat(QImage::Format_ARGB32);
  WebPConfig config;
  WebPConfigInit(&config);
  config.quality = static_cast<float>(quality);
  config.method = method;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.width = pixels.width();
  picture.height = pixels.height();
  WebPPictureImportBGRA(&picture, pixels.constBits(), static_cast<int>(pixels.bytesPerLine()));
  QByteArray bytes;
  picture.writer = appendWebp;
  picture.custom_ptr = &bytes;
  // A failed encode aborts rather than returning a partial file.
  if (!WebPEncode(&config, &picture)) std::abort();
  WebPPictureFree(&picture);
  return bytes;
}

// The largest absolute difference in any of the four channels over all pixels. Only the left
// image's size is walked, so both images are expected to share it.
int maxChannelDifference(const QImage& a, const QImage& b) {
  const QImage left = a.convertToFormat(QImage::Format_ARGB32);
  const QImage right = b.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int y = 0; y < left.height(); ++y) {
    const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
    const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
    for (int x = 0; x < left.width(); ++x) {
      worst =
          std::max({worst, std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                    std::abs(qBlue(l[x]) - qBlue(r[x])), std::abs(qAlpha(l[x]) - qAlpha(r[x]))});
    }
  }
  return worst;
}

}  // namespace quillet::test
