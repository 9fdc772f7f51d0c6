// Pictures of image clips made ready for the screen. Both functions are plain
// computations on their arguments, safe on any thread: the screens run them
// on a worker (runInBackground) so that a large picture never stalls a paint.
#pragma once

#include <QByteArray>
#include <QImage>

namespace quillet {

// The picture of stored image bytes (normally WebP; for an animation its
// first frame), within FrameReader's budgets. A null image when the bytes do
// not decode.
QImage decodePicture(const QByteArray& bytes);

// The picture scaled to cover a square of `side` logical pixels, the part
// that overflows cut away evenly on both sides, with corners rounded by
// `radius` (transparent outside), at `devicePixelRatio`. A null image for a
// null picture.
QImage coverPicture(const QImage& picture, qreal side, qreal radius, qreal devicePixelRatio);

// The decode and the cover in one step.
QImage decodeCoverPicture(const QByteArray& bytes, qreal side, qreal radius,
                          qreal devicePixelRatio);

}  // namespace quillet
