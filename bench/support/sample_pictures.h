// Pictures that the image figures are measured on: what a camera and a
// desktop put on the clipboard, drawn the same way in every run.
#pragma once

#include <QByteArray>
#include <QImage>

namespace quillet::bench {

// Smooth light with grain: what a camera picture looks like to a codec.
QImage photo(int width, int height, quint32 seed);

// A 3840 x 2160 desktop: window chrome in flat colours, lines of text, a
// photo inside.
QImage screenshot();

// The image as Qt's PNG writer makes it, as desktop programs offer it.
QByteArray pngOf(const QImage& image);

}  // namespace quillet::bench
