/*
 * Implements the nearest-neighbour fitting rule. fittedSize picks the target size, and
 * sampledIndices maps each target index to a source index. samplePackedRow and copyPackedPixel
 * then move pixels between packed rows by those indices, so one column table serves every row.
 */
#include "app/image/nearest_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillet {

namespace {

int scaledSide(int side, double scale, int maxSide) {
  // The clamp keeps a thin side from vanishing: 4000x1 fitted into 1000 scales 1 by 0.25, which
  // rounds to 0 and is raised to 1.
  return static_cast<int>(std::clamp<long long>(std::llround(side * scale), 1, maxSide));
}

}  // namespace

QSize fittedSize(QSize size, int maxSide) {
  const int width = qMax(size.width(), 0), height = qMax(size.height(), 0);
  const int longer = qMax(width, height);
  // Returns the size as given, not the version with negative sides raised to 0.
  if (longer <= maxSide) return size;
  const double scale = double(maxSide) / longer;
  // For example, 1920x1080 into 1280 gives a scale of 2/3, so the fitted size is 1280x720.
  return {scaledSide(width, scale, maxSide), scaledSide(height, scale, maxSide)};
}

std::vector<int> sampledIndices(int sourceLength, int targetLength) {
  std::vector<int> indices(static_cast<std::size_t>(targetLength));
  for (int i = 0; i < targetLength; ++i)
    indices[static_cast<std::size_t>(i)] = sampledIndex(i, sourceLength, targetLength);
  return indices;
}

void copyPackedPixel(const uchar* sourceRow, int from, uchar* targetRow, int to, int bitsPerPixel) {
  if (bitsPerPixel >= 8) {
    const int bytes = bitsPerPixel / 8;
    std::memcpy(targetRow + qint64(to) * bytes, sourceRow + qint64(from) * bytes,
                static_cast<std::size_t>(bytes));
    return;
  }
  const int perByte = 8 / bitsPerPixel;
  const int mask = (1 << bitsPerPixel) - 1;
  const int fromShift = 8 - bitsPerPixel * (from % perByte + 1);
  const int toShift = 8 - bitsPerPixel * (to % perByte + 1);
  // With 2 bits per pixel there are 4 pixels per byte and the mask is 3; pixel 5 is in byte 1 at
  // shift 8-2*2=4.
  const int value = (sourceRow[from / perByte] >> fromShift) & mask;
  uchar& target = targetRow[to / perByte];
  // Clears only this pixel's bits, so the other pixels already in the target byte are kept.
  target = static_cast<uchar>((target & ~(mask << toShift)) | (value << toShift));
}

void samplePackedRow(const uchar* sourceRow, const std::vector<int>& columns, int bitsPerPixel,
                     uchar* targetRow) {
  const int width = static_cast<int>(columns.size());
  switch (bitsPerPixel) {
    // The common pixel sizes get a loop of their own: this runs once per
    // fitted pixel.
    case 8:
      for (int x = 0; x < width; ++x) targetRow[x] = sourceRow[columns[std::size_t(x)]];
      return;
    case 32:
      for (int x = 0; x < width; ++x)
        std::memcpy(targetRow + 4 * x, sourceRow + 4 * qint64(columns[std::size_t(x)]), 4);
      return;
    default:
      for (int x = 0; x < width; ++x)
        copyPackedPixel(sourceRow, columns[std::size_t(x)], targetRow, x, bitsPerPixel);
  }
}

qint64 packedRowBytes(qint64 width, int bitsPerPixel) {
  // Rounds up to whole bytes: 10 pixels at 1 bit take (10+7)/8 = 2 bytes.
  return (width * bitsPerPixel + 7) / 8;
}

}  // namespace quillet
