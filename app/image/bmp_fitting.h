// The BMP side of fitWhileDecoding (fitted_file.h).
//
// Read this way: files with a BITMAPINFOHEADER or one of its longer versions
// (40, 52, 56, 108 or 124 bytes), 1, 4, 8, 16, 24 or 32 bits per pixel, rows
// stored uncompressed (BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS), bottom-up or
// top-down, and every declared row present. Only the rows that fitting takes
// are looked at. The fitted file keeps everything before the pixel rows
// (headers, colour table, masks) but the sizes, and its rows keep their order.
#pragma once

#include <QByteArray>

#include "app/image/fitted_file.h"

namespace quillet {

// For bytes that begin with "BM". A file of this layout whose declared rows
// are not all there is Undecodable, whatever its size; a file of another
// layout (run-length encoded rows, an OS/2 header) comes back Unchanged.
FittedFile fitBmpWhileDecoding(const QByteArray& bmp, int maxSide);

}  // namespace quillet
