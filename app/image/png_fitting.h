// The PNG side of fitWhileDecoding (fitted_file.h), over libpng's row reader.
//
// The fitted file keeps the source's colour type and bit depth and every
// chunk that comes between the header and the pixel data (palette,
// transparency, colour space); its pixels are stored uncompressed and not
// interlaced, which changes no colour.
#pragma once

#include <QByteArray>

#include "app/image/fitted_file.h"

namespace quillet {

bool hasPngSignature(const QByteArray& bytes);

// For bytes that begin with the PNG signature.
FittedFile fitPngWhileDecoding(const QByteArray& png, int maxSide);

}  // namespace quillet
