/*
 * Builds pictures that are the same in every run. `photo` fills each pixel from a smooth sine and
 * cosine light field plus seeded grain. `screenshot` paints flat panels and lines of text onto a
 * canvas and draws a photo inside it. `pngOf` encodes through the test fixtures' encoder.
 */
#include "bench/support/sample_pictures.h"

#include <QFont>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

#include "tests/app/image/image_fixtures.h"

namespace quillet::bench {

QImage photo(int width, int height, quint32 seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(seed);
  // The seed picks the wave frequencies: fx falls in [0.002, 0.006) and fy in [0.003, 0.007).
  const double fx = 0.002 + random.bounded(0.004), fy = 0.003 + random.bounded(0.004);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Light stays within 0 to 1, which is 0.5 plus two terms of at most ±0.25 each.
      const double light = 0.5 + 0.25 * std::sin(x * fx) + 0.25 * std::cos(y * fy + x * 0.001);
      // One grain value per pixel, from -12 to 11, is shared by all three channels.
      const int grain = static_cast<int>(random.bounded(24)) - 12;
      auto channel = [&](double weight) {
        // The clamp keeps channel values in range: light 1.0 at weight 250 with grain +11 gives
        // 261, which is cut to 255.
        return std::clamp(static_cast<int>(light * weight) + grain, 0, 255);
      };
      line[x] = qRgb(channel(250), channel(205), channel(160));
    }
  }
  return image;
}

QImage screenshot() {
  QImage image(3840, 2160, QImage::Format_RGB32);
  image.fill(QColor(0xf3, 0xf3, 0xf3));
  QPainter painter(&image);
  painter.fillRect(0, 0, 3840, 64, QColor(0x2b, 0x57, 0x9a));
  painter.fillRect(0, 64, 560, 2096, QColor(0xe1, 0xe4, 0xe8));
  painter.fillRect(2400, 180, 1300, 900, Qt::white);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(26);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x20, 0x20));
  const QString words = QStringLiteral(
      "Copied text, a list of clips, settings and menus: the usual things on a screen. ");
  for (int line = 0; line < 60; ++line)
    painter.drawText(600, 120 + line * 34, words + QString::number(line * 7919));
  for (int line = 0; line < 26; ++line)
    painter.drawText(2440, 230 + line * 32, QStringLiteral("Row %1  %2").arg(line).arg(words));
  // Seed 5 is fixed, so the embedded photo is the same in every screenshot.
  painter.drawImage(2400, 1180, photo(1280, 860, 5));
  painter.end();
  return image;
}

QByteArray pngOf(const QImage& image) {
  return test::encodeAs(image, "PNG");
}

}  // namespace quillet::bench
