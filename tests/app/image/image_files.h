// PNG and BMP files of every layout the two formats allow, written field by
// field (PNG through libpng's writer), with seeded random pixel data, so that
// a reader can be held against Qt's decoders on each of them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

#include <functional>

namespace quillet::test {

struct PngLayout {
  int width = 1;
  int height = 1;
  int colourType = 2;  // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;         // Adam7
  int paletteSize = 0;             // colour type 3: entries of a random palette
  int transparentEntries = 0;      // colour type 3: entries with a random alpha (tRNS)
  bool transparentColour = false;  // colour types 0 and 2: one sample value is transparent
};

// Random samples; palette indices may point past the palette's end.
QByteArray pngFile(const PngLayout& layout, quint32 seed);

// A PNG that is not interlaced, whose rows come one at a time from fillRow
// (packed samples, as the file holds them): for pictures too large to hold.
// fillRow gets the same buffer for every row, as the previous call left it.
QByteArray streamedPngFile(const PngLayout& layout,
                           const std::function<void(int y, uchar* row)>& fillRow);

// What libpng itself makes of a 16-bit PNG with every transparency turned
// into an alpha channel (Format_RGBA64), independent of Qt's reader.
QImage rgba64ByLibpng(const QByteArray& png);

struct BmpLayout {
  int width = 1;
  int height = 1;  // negative: rows top-down
  int bitCount = 24;
  int infoSize = 40;                // 40, 108 or 124
  quint32 compression = 0;          // 0 BI_RGB, 3 BI_BITFIELDS
  quint32 masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  int coloursUsed = 0;              // 0: all 2^bitCount entries
  int gap = 0;                      // unused bytes between the table and the pixels
};

// Random pixels and a random colour table; callers may edit the rows, which
// start at the offset in bytes 10 to 13.
QByteArray bmpFile(const BmpLayout& layout, quint32 seed);

}  // namespace quillet::test
