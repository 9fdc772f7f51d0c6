/*
 * Reads the BMP headers and rejects layouts it does not handle. When the image is larger than
 * maxSide, it builds a smaller BMP: the original bytes up to the pixel offset with the sizes
 * patched, then one sampled source row for each fitted row. The choice of rows and columns comes
 * from sampledIndex and sampledIndices, and samplePackedRow copies the chosen pixels at the file's
 * own bit depth. A default result means Unchanged.
 */
#include "app/image/bmp_fitting.h"

#include <QtEndian>

#include <climits>
#include <cstring>

#include "app/image/nearest_fit.h"

namespace quillet {

namespace {

// The length of the file header; the info header starts right after it, which is why kInfoSizeAt
// has the same value.
constexpr int kFileHeader = 14;
// Offsets into the file.
constexpr int kFileSizeAt = 2;
constexpr int kPixelsOffsetAt = 10;
constexpr int kInfoSizeAt = 14;
constexpr int kWidthAt = 18;
constexpr int kHeightAt = 22;
constexpr int kBitCountAt = 28;
constexpr int kCompressionAt = 30;
constexpr int kImageSizeAt = 34;
constexpr int kColoursUsedAt = 46;

// Compression codes as they are stored in the file.
constexpr quint32 kRgb = 0, kBitfields = 3, kAlphaBitfields = 6;

template <typename T>
T readAt(const QByteArray& bytes, int at) {
  return qFromLittleEndian<T>(bytes.constData() + at);
}

// Rows are padded to whole 32-bit words: a 3-pixel row at 24 bits is 72 bits, and (72 + 31) / 32 *
// 4 = 12 bytes.
qint64 strideOf(qint64 width, int bitCount) {
  return (width * bitCount + 31) / 32 * 4;
}

// The bytes the colour table and the masks take after the info header.
qint64 tableBytes(quint32 infoSize, int bitCount, quint32 compression, quint32 coloursUsed) {
  qint64 masks = 0;
  // Only a 40-byte header is followed by separate mask words, three or four with alpha; the longer
  // headers hold their masks inside.
  if (infoSize == 40 && compression == kBitfields) masks = 12;
  if (infoSize == 40 && compression == kAlphaBitfields) masks = 16;
  // With no count given, a depth of 8 bits or less has 2^bitCount entries (256 four-byte entries
  // for 8 bits), and deeper pixels have none.
  const qint64 entries = coloursUsed != 0 ? coloursUsed : bitCount <= 8 ? 1 << bitCount : 0;
  return masks + 4 * entries;
}

}  // namespace

FittedFile fitBmpWhileDecoding(const QByteArray& bmp, int maxSide) {
  // Bytes too short to hold the last header field read here are left to the ordinary reader.
  if (bmp.size() < kColoursUsedAt + 4) return {};
  const quint32 infoSize = readAt<quint32>(bmp, kInfoSizeAt);
  if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    return {};
  const qint32 width = readAt<qint32>(bmp, kWidthAt);
  const qint32 signedHeight = readAt<qint32>(bmp, kHeightAt);
  const int bitCount = readAt<quint16>(bmp, kBitCountAt);
  const quint32 compression = readAt<quint32>(bmp, kCompressionAt);
  // INT_MIN is refused because negating it for a top-down file would overflow.
  if (width < 1 || signedHeight == 0 || signedHeight == INT_MIN) return {};
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return {};
  if (compression != kRgb && compression != kBitfields && compression != kAlphaBitfields) return {};

  // A positive height means the first stored row is the bottom of the image.
  const bool bottomUp = signedHeight > 0;
  const int height = bottomUp ? signedHeight : -signedHeight;
  const qint64 pixelsAt = readAt<quint32>(bmp, kPixelsOffsetAt);
  const qint64 stride = strideOf(width, bitCount);
  const qint64 headerPart =
      kFileHeader + qint64(infoSize) +
      tableBytes(infoSize, bitCount, compression, readAt<quint32>(bmp, kColoursUsedAt));
  // Pixels that overlap the colour table are left to the ordinary reader's
  // judgement.
  if (pixelsAt < headerPart) return {};
  // A file that declares more rows than it holds is damaged: the ordinary
  // reader would make up the missing rows.
  if (pixelsAt > bmp.size() || (bmp.size() - pixelsAt) / stride < height)
    return {FittedFile::Outcome::Undecodable, {}};

  // When fitting keeps the size there is nothing to rewrite.
  const QSize fitted = fittedSize(QSize(width, height), maxSide);
  if (fitted == QSize(width, height)) return {};

  const qint64 fittedStride = strideOf(fitted.width(), bitCount);
  const qint64 total = pixelsAt + fittedStride * fitted.height();
  QByteArray out(total, '\0');
  std::memcpy(out.data(), bmp.constData(), std::size_t(pixelsAt));
  qToLittleEndian(static_cast<quint32>(total), out.data() + kFileSizeAt);
  qToLittleEndian(static_cast<qint32>(fitted.width()), out.data() + kWidthAt);
  qToLittleEndian(static_cast<qint32>(bottomUp ? fitted.height() : -fitted.height()),
                  out.data() + kHeightAt);
  // A zero image-size field is kept at zero; only a filled one is updated to the new pixel bytes.
  if (readAt<quint32>(bmp, kImageSizeAt) != 0)
    qToLittleEndian(static_cast<quint32>(fittedStride * fitted.height()),
                    out.data() + kImageSizeAt);

  // The column choice is the same for every row, so it is computed once.
  const std::vector<int> columns = sampledIndices(width, fitted.width());
  const auto* sourcePixels = reinterpret_cast<const uchar*>(bmp.constData()) + pixelsAt;
  auto* targetPixels = reinterpret_cast<uchar*>(out.data()) + pixelsAt;
  for (int y = 0; y < fitted.height(); ++y) {
    const int row = sampledIndex(y, height, fitted.height());
    const qint64 sourceLine = bottomUp ? height - 1 - row : row;
    // The fitted rows are stored in the same direction as the source rows.
    const qint64 targetLine = bottomUp ? fitted.height() - 1 - y : y;
    samplePackedRow(sourcePixels + sourceLine * stride, columns, bitCount,
                    targetPixels + targetLine * fittedStride);
  }
  return {FittedFile::Outcome::Rewritten, std::move(out)};
}

}  // namespace quillet
