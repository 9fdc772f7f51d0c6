// A quick decode of the PNG files that screenshots and most copied pictures
// are: 8-bit truecolour, with or without alpha, not interlaced, without a
// transparent colour. The compressed stream is inflated in one pass
// (libdeflate, several times faster than zlib's streaming inflate) and the
// rows are unfiltered in place in the same buffer, which the image then
// wraps: no second copy of the pixels is made.
//
// Anything else (other colour types and depths, interlacing, a transparent
// colour, an unknown critical chunk, a damaged or truncated file, a side over
// maxSide) is left to the general decoders, which then decide exactly as
// before; so is a file whose chunks fail their CRC.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quillet {

// The pixels as Qt's decoder gives them, in QImage::Format_RGB888 (no alpha)
// or QImage::Format_RGBA8888 (straight alpha); nothing when the file is not
// one of the above.
std::optional<QImage> decodePlainPng(const QByteArray& png, int maxSide);

}  // namespace quillet
