/*
 * Builds a PNG of about 20 MB from a 16 x 16 image by inserting, before its final 12-byte IEND
 * chunk, one extra chunk of 20,000,000 seeded random bytes: a big-endian length, the four-byte
 * type, the data and four zero bytes where the CRC goes.
 */
#include "bench/support/large_png.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

namespace quillet::bench {

QByteArray largePng() {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage(16, 16, QImage::Format_RGB32).save(&buffer, "PNG");
  const qsizetype chunkSize = 20 * 1000 * 1000;
  QByteArray chunk(4, '\0');
  qToBigEndian<quint32>(quint32(chunkSize), chunk.data());
  chunk += "zzZz";
  QByteArray data(chunkSize, Qt::Uninitialized);
  QRandomGenerator random(20);
  random.fillRange(reinterpret_cast<quint32*>(data.data()), chunkSize / 4);
  chunk += data + QByteArray(4, '\0');
  return png.left(png.size() - 12) + chunk + png.right(12);
}

}  // namespace quillet::bench
