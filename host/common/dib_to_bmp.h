// Turning a device-independent bitmap from the clipboard into a BMP file.
//
// A bitmap on the clipboard is a BMP file without its 14-byte file header: a
// BITMAPINFOHEADER (40 bytes), BITMAPV4HEADER (108) or BITMAPV5HEADER (124),
// then the colour table or the three BI_BITFIELDS masks, then the pixel rows.
// The rules below decide which bitmaps the host hands on; everything else is
// refused rather than guessed at, since the app stores what it receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillet::host {

// Neither a clipboard buffer that the host reads nor a BMP file that it builds
// may be larger than this (50 MiB).
constexpr std::size_t kClipboardImageLimit = 52428800;

// The number of bytes before the first pixel row of the bitmap: the header,
// the colour table entries and, for a 40-byte header with BI_BITFIELDS, the
// three masks. 0 when the header is refused: shorter than 40 bytes, an unknown
// header size, width below 1, height 0, planes other than 1, an unsupported
// bit count or compression (only BI_RGB, and BI_BITFIELDS at 16 or 32 bits),
// more palette entries than the bit count allows, or a header part longer
// than length. The pixel rows are not looked at.
std::size_t dibHeaderPart(const std::uint8_t* dib, std::size_t length);

// The BMP file for the bitmap, or an empty vector when it is refused: by
// dibHeaderPart, because the bytes after the header part hold fewer rows than
// the height says, or because the file would exceed kClipboardImageLimit.
//
// The file is the 14-byte file header, the bitmap header (a version-4 header
// is rewritten as version 5: size 124 and 16 zero bytes appended), the colour
// table or masks and the pixel rows in their own order. Bytes after the last
// row (a colour profile, for instance) are dropped.
std::vector<std::uint8_t> dibToBmpFile(const std::uint8_t* dib, std::size_t length);

}  // namespace quillet::host
