/*
 * Writes PNG and BMP test files with seeded random pixel data, and reads PNGs back through libpng
 * alone. PNG output goes through writePng, which sets up libpng's writer over a QByteArray and
 * pulls each row from a callback. pngFile hands it rows of a pixel buffer held in memory, while
 * streamedPngFile refills one row buffer on each call. Any libpng error prints its message and
 * aborts the process rather than returning. bmpFile writes header fields at fixed byte offsets and
 * fills the colour table and pixels with random bytes.
 */
#include "tests/app/image/image_files.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quillet::test {

namespace {

// libpng's write callback appends each piece of output to the QByteArray that writePng registers
// as the io pointer.
void appendToArray(png_structp png, png_bytep data, std::size_t length) {
  static_cast<QByteArray*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// Output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) {}

// Serves as libpng's error handler for both writing and reading. It must not return, so it ends
// the process at the broken file.
[[noreturn]] void abortOnError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "writing a test PNG failed: %s\n", message);
  std::abort();
}

// Samples per pixel; palette (3) and grey (0) both fall to the default of one.
int channelsOf(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// Packed row size rounded up to whole bytes. For example, 3 pixels of 1-bit grey are 3 bits, so 1
// byte; 3 pixels of 16-bit RGB are 144 bits, so 18 bytes.
std::size_t rowBytesOf(const PngLayout& layout) {
  const std::size_t bits = std::size_t(layout.bitDepth) * channelsOf(layout.colourType);
  return (std::size_t(layout.width) * bits + 7) / 8;
}

// Writes the file; rowAt(y) gives row y, once for each interlace pass (libpng
// picks the pass's pixels out of whole rows).
QByteArray writePng(const PngLayout& layout, quint32 seed,
                    const std::function<const uchar*(int y)>& rowAt) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, abortOnError, nullptr);
  png_infop info = png_create_info_struct(png);
  QByteArray out;
  png_set_write_fn(png, &out, appendToArray, flushNothing);
  png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth,
               layout.colourType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Seeded differently from pngFile's pixel generator, so the palette and alphas do not repeat the
  // first pixel bytes.
  QRandomGenerator random(seed ^ 0x5a5a5a5au);
  // The palette is drawn for every colour type, so the alpha draws that follow always sit at the
  // same point in the random sequence.
  std::vector<png_color> palette(std::size_t(layout.paletteSize));
  for (png_color& colour : palette) {
    colour.red = png_byte(random.bounded(256));
    colour.green = png_byte(random.bounded(256));
    colour.blue = png_byte(random.bounded(256));
  }
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette.data(), layout.paletteSize);
    png_set_check_for_invalid_index(png, 0);  // indices past the palette are written
  }
  std::vector<png_byte> alphas(std::size_t(layout.transparentEntries));
  for (png_byte& alpha : alphas) alpha = png_byte(random.bounded(256));
  // Samples of 0 are the transparent colour: the random pixels hold many.
  png_color_16 transparent{};
  // A palette alpha table takes precedence; the transparent colour is used only when there are no
  // alpha entries.
  if (layout.transparentEntries > 0)
    png_set_tRNS(png, info, alphas.data(), layout.transparentEntries, nullptr);
  else if (layout.transparentColour)
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  // Up-filtered rows compress repeated rows to almost nothing, and the
  // fastest level keeps large pictures quick to write.
  png_set_filter(png, 0, PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  // For Adam7 libpng reports seven passes and takes the whole image on each; otherwise there is
  // one pass.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < layout.height; ++y) png_write_row(png, rowAt(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

QByteArray pngFile(const PngLayout& layout, quint32 seed) {
  const std::size_t rowBytes = rowBytesOf(layout);
  // Zero for single-channel depths below 8, e.g. 4 bits times 1 channel divided by 8 gives 0,
  // which skips the zeroing below.
  const int bytesPerPixel = layout.bitDepth * channelsOf(layout.colourType) / 8;
  std::vector<uchar> pixels(rowBytes * std::size_t(layout.height));
  QRandomGenerator random(seed);
  for (uchar& byte : pixels) byte = uchar(random.bounded(256));
  // Whole-byte pixels are rarely 0 by chance: make a third of them so.
  if (layout.transparentColour && bytesPerPixel > 0) {
    // Each pixel is zeroed with chance one in three, drawn from the same generator after the pixel
    // bytes, so the result still depends only on the seed.
    for (std::size_t at = 0; at + std::size_t(bytesPerPixel) <= pixels.size(); at += bytesPerPixel)
      if (random.bounded(3) == 0) std::fill_n(pixels.begin() + qsizetype(at), bytesPerPixel, 0);
  }
  // The returned pointers point into the buffer, which outlives the writePng call; every interlace
  // pass gets the same rows.
  return writePng(layout, seed, [&](int y) { return pixels.data() + std::size_t(y) * rowBytes; });
}

QByteArray streamedPngFile(const PngLayout& layout,
                           const std::function<void(int y, uchar* row)>& fillRow) {
  // One buffer serves every row. The fixed seed 1 only decides the palette and alpha draws.
  std::vector<uchar> row(rowBytesOf(layout));
  return writePng(layout, 1, [&](int y) {
    fillRow(y, row.data());
    return row.data();
  });
}

QImage rgba64ByLibpng(const QByteArray& png) {
  png_structp reader =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, abortOnError, nullptr);
  png_infop info = png_create_info_struct(reader);
  struct Source {
    const QByteArray* bytes;
    qsizetype at;
  } source{&png, 0};
  // Serves libpng's reads in order from the array, advancing the Source cursor by each length
  // read.
  png_set_read_fn(reader, &source, [](png_structp self, png_bytep out, std::size_t length) {
    auto* from = static_cast<Source*>(png_get_io_ptr(self));
    std::memcpy(out, from->bytes->constData() + from->at, length);
    from->at += qsizetype(length);
  });
  // EXPAND turns palette, low-depth grey and tRNS into full samples with alpha, and GRAY_TO_RGB
  // adds colour channels. Each row is then read as 4 * width big-endian 16-bit samples.
  png_read_png(reader, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
  const int width = int(png_get_image_width(reader, info));
  const int height = int(png_get_image_height(reader, info));
  QImage image(width, height, QImage::Format_RGBA64);
  png_bytepp rows = png_get_rows(reader, info);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint16*>(image.scanLine(y));
    for (int i = 0; i < 4 * width; ++i) line[i] = qFromBigEndian<quint16>(rows[y] + 2 * i);
  }
  png_destroy_read_struct(&reader, &info, nullptr);
  return image;
}

QByteArray bmpFile(const BmpLayout& layout, quint32 seed) {
  QRandomGenerator random(seed);
  // A negative height marks top-down rows, but the row count is its magnitude.
  const int height = layout.height < 0 ? -layout.height : layout.height;
  // Rows are padded to 4 bytes, e.g. width 3 at 24 bits is 72 bits, rounded up to 96 bits, so 12
  // bytes.
  const qint64 stride = (qint64(layout.width) * layout.bitCount + 31) / 32 * 4;
  // Table entries are coloursUsed if set, else 2^bitCount up to 8 bits (256 for 8-bit), else none.
  const int entries = layout.coloursUsed != 0 ? layout.coloursUsed
                      : layout.bitCount <= 8  ? 1 << layout.bitCount
                                              : 0;
  const bool trailingMasks = layout.infoSize == 40 && layout.compression == 3;
  // 14 is the file header. A 40-byte header with 8-bit pixels and no gap puts the pixels at 14 +
  // 40 + 1024 = 1078.
  const qint64 pixelsAt =
      14 + layout.infoSize + (trailingMasks ? 12 : 0) + 4 * entries + layout.gap;
  QByteArray file(pixelsAt + stride * height, '\0');
  auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, file.data() + at); };
  auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, file.data() + at); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, quint32(file.size()));
  put32(10, quint32(pixelsAt));
  put32(14, quint32(layout.infoSize));
  put32(18, quint32(layout.width));
  // The signed height is cast as it is, so a negative value keeps its two's-complement bits.
  put32(22, quint32(layout.height));
  put16(26, 1);
  put16(28, quint16(layout.bitCount));
  put32(30, layout.compression);
  put32(34, quint32(stride * height));
  put32(38, 2835);
  put32(42, 2835);
  put32(46, quint32(layout.coloursUsed));
  if (layout.infoSize >= 108) {
    for (int i = 0; i < 4; ++i) put32(54 + 4 * i, layout.masks[i]);
    put32(70, 0x73524742);                      // "sRGB"
    if (layout.infoSize >= 124) put32(122, 4);  // rendering intent: pictures
  } else if (trailingMasks) {
    for (int i = 0; i < 3; ++i) put32(54 + 4 * i, layout.masks[i]);
  }
  // The colour table starts after the header and any trailing masks.
  qint64 at = 14 + layout.infoSize + (trailingMasks ? 12 : 0);
  for (int i = 0; i < entries; ++i, at += 4)
    put32(int(at), quint32(random.generate()) & 0x00ffffffu);
  // Everything from the table's end to the end of the file, gap included, is random.
  for (qint64 i = at; i < file.size(); ++i) file[i] = char(random.bounded(256));
  return file;
}

}  // namespace quillet::test
