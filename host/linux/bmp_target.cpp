/*
 * Converts between the image/bmp clipboard target and bare bitmaps by adding or dropping the
 * 14-byte file header. dibHeaderPart tells where the bitmap's header and colour table end.
 */
#include "host/linux/bmp_target.h"

#include <QtEndian>

#include "host/common/dib_to_bmp.h"

namespace quillet::host {

namespace {

constexpr qsizetype kFileHeader = 14;

const std::uint8_t* bytesOf(const QByteArray& data) {
  return reinterpret_cast<const std::uint8_t*>(data.constData());
}

}  // namespace

std::vector<std::uint8_t> bmpTargetToBmpFile(const std::uint8_t* file, std::size_t length) {
  if (file == nullptr || length < std::size_t(kFileHeader) || file[0] != 'B' || file[1] != 'M')
    return {};
  const std::uint8_t* dib = file + kFileHeader;
  const std::size_t dibLength = length - std::size_t(kFileHeader);
  const std::size_t headerPart = dibHeaderPart(dib, dibLength);
  if (headerPart == 0) return {};
  // Bytes 10 to 13 of the file header hold the pixel offset, little-endian.
  const std::size_t pixelOffset = qFromLittleEndian<quint32>(file + 10);
  // An offset inside the header part or past the file's end is ignored, and the bytes after the
  // file header are taken as the bitmap as they stand.
  if (pixelOffset <= kFileHeader + headerPart || pixelOffset > length)
    return dibToBmpFile(dib, dibLength);
  // Close the gap so that the rows follow the colour table, as in a bitmap.
  std::vector<std::uint8_t> joined(dib, dib + headerPart);
  joined.insert(joined.end(), file + pixelOffset, file + length);
  return dibToBmpFile(joined.data(), joined.size());
}

QByteArray dibToBmpTarget(const QByteArray& dib) {
  const std::size_t headerPart = dibHeaderPart(bytesOf(dib), std::size_t(dib.size()));
  if (headerPart == 0) return {};
  QByteArray file(kFileHeader, '\0');
  file[0] = 'B';
  file[1] = 'M';
  qToLittleEndian<quint32>(quint32(kFileHeader + dib.size()), file.data() + 2);
  // The pixel offset is the file header plus the header part: a 40-byte header part gives 54.
  qToLittleEndian<quint32>(quint32(kFileHeader + qsizetype(headerPart)), file.data() + 10);
  file.append(dib);
  return file;
}

}  // namespace quillet::host
