// Pictures for the image tests: generated images, their files in the formats
// the clipboard delivers, animated GIFs (Qt writes none) and an independent
// look into WebP files through libwebp.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

namespace quillet::test {

// Every pixel differs from its neighbours: red and green follow x, blue and
// the low bits follow y, so a wrongly sampled pixel shows.
QImage patternImage(int width, int height, QImage::Format format = QImage::Format_RGB32);

// Seeded random pixels: what compresses worst.
QImage noiseImage(int width, int height, quint32 seed);

// The image written by Qt's writer for the format ("PNG", "BMP", "JPEG").
QByteArray encodeAs(const QImage& image, const char* format);

// A GIF of the frames (all of one size), each shown for delayMs (rounded to
// hundredths); loops: -1 writes no looping extension, 0 loops for ever.
// Colours are taken to the nearest of a fixed 256-colour palette
// (gifColor), so frames drawn with gifColor survive exactly.
QByteArray gifAnimation(const QList<QImage>& frames, int delayMs, int loops = 0);
QColor gifColor(int red8, int green8, int blue4);  // red8, green8 0..7; blue4 0..3

// A PNG that declares the size in its header and has no pixel data.
QByteArray pngHeaderOnly(quint32 width, quint32 height);

// What libwebp itself makes of a WebP file.
struct WebpFacts {
  bool valid = false;
  int width = 0, height = 0;
  bool lossy = false;  // every frame lossy
  bool hasAlpha = false;
  int frames = 0;
  int loopCount = 0;
  QList<int> durationsMs;
  QImage firstFrame;  // Format_ARGB32
};
WebpFacts inspectWebp(const QByteArray& webp);

// libwebp's own encoder with its default settings but for the speed setting
// (`method`, 4 by default), for comparison.
QByteArray referenceWebp(const QImage& image, int quality, int method = 4);

// The largest difference of any channel between two images of one size.
int maxChannelDifference(const QImage& a, const QImage& b);

}  // namespace quillet::test
