// The nearest-neighbour rule by which images are fitted into a longer side:
// the fitted size, and which source pixel each fitted pixel takes. One rule
// for ImageProcessor::fitWithin, which fits a decoded image, and for the
// readers that fit PNG and BMP files while they decode them, so that both
// give the very same pixels.
#pragma once

#include <QSize>
#include <QtGlobal>

#include <vector>

namespace quillet {

// The size of an image of `size` fitted into maxSide: `size` itself when its
// longer side is at most maxSide (an empty size counts as 0 x 0); else each
// side times maxSide / longer side (in double precision), rounded to the
// nearest integer with halves away from zero and kept within 1..maxSide.
QSize fittedSize(QSize size, int maxSide);

// Which source index (column or row) fitted index `target` takes when a side
// of sourceLength pixels becomes targetLength pixels: floor(target *
// sourceLength / targetLength), in 64 bits.
inline int sampledIndex(int target, int sourceLength, int targetLength) {
  return static_cast<int>(qint64(target) * sourceLength / targetLength);
}

// sampledIndex for every target index, in order. Strictly increasing when the
// side shrinks, so no source index is taken twice.
std::vector<int> sampledIndices(int sourceLength, int targetLength);

// Copies pixel `from` of a packed row to pixel `to` of another. A pixel is
// bitsPerPixel wide: 1, 2 or 4 bits packed from the most significant bit of
// each byte (as PNG and BMP rows hold them), or a whole number of bytes.
void copyPackedPixel(const uchar* sourceRow, int from, uchar* targetRow, int to, int bitsPerPixel);

// Target pixel x takes source pixel columns[x], for every x of the target row.
void samplePackedRow(const uchar* sourceRow, const std::vector<int>& columns, int bitsPerPixel,
                     uchar* targetRow);

// The bytes of a packed row of `width` pixels, without padding.
qint64 packedRowBytes(qint64 width, int bitsPerPixel);

}  // namespace quillet
