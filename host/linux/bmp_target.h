// The image/bmp clipboard target: a whole BMP file, where the Windows
// clipboard holds a bare device-independent bitmap.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillet::host {

// The BMP file the host hands the app for an image/bmp target: the bitmap in
// the file, put through the same rules as a bitmap from the Windows clipboard
// (dibToBmpFile). Empty when it is not a BMP file or the bitmap is refused.
// The file header's pixel offset is honoured when it points past the colour
// table (some writers leave a gap there).
std::vector<std::uint8_t> bmpTargetToBmpFile(const std::uint8_t* file, std::size_t length);

// The image/bmp target for a bitmap the app wants on the clipboard: the file
// header and the bitmap unchanged. Empty when the bitmap's header is refused,
// since the file header cannot be written without knowing where its pixels
// start.
QByteArray dibToBmpTarget(const QByteArray& dib);

}  // namespace quillet::host
