#include "host/linux/bmp_target.h"

#include <QtEndian>

#include "host/common/dib_to_bmp.h"

namespace quillet::host {

namespace {

constexpr qsizetype kFileHeader = 14;

const std::uint8_t* bytesOf(const QByteArray& data) {
  return reinterpret_cast<const std::uint8_t*>(data.constData());
}

QByteArray toByteArray(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

QByteArray bmpTargetToBmpFile(const QByteArray& file) {
  if (file.size() < kFileHeader || !file.startsWith("BM")) return {};
  const std::uint8_t* dib = bytesOf(file) + kFileHeader;
  const std::size_t dibLength = std::size_t(file.size() - kFileHeader);
  const std::size_t headerPart = DibHeaderPart(dib, dibLength);
  if (headerPart == 0) return {};
  const std::size_t pixelOffset = qFromLittleEndian<quint32>(file.constData() + 10);
  if (pixelOffset <= kFileHeader + headerPart || pixelOffset > std::size_t(file.size()))
    return toByteArray(DibToBmpFile(dib, dibLength));
  // Close the gap so that the rows follow the colour table, as in a bitmap.
  QByteArray joined(reinterpret_cast<const char*>(dib), qsizetype(headerPart));
  joined.append(file.constData() + pixelOffset, file.size() - qsizetype(pixelOffset));
  return toByteArray(DibToBmpFile(bytesOf(joined), std::size_t(joined.size())));
}

QByteArray dibToBmpTarget(const QByteArray& dib) {
  const std::size_t headerPart = DibHeaderPart(bytesOf(dib), std::size_t(dib.size()));
  if (headerPart == 0) return {};
  QByteArray file(kFileHeader, '\0');
  file[0] = 'B';
  file[1] = 'M';
  qToLittleEndian<quint32>(quint32(kFileHeader + dib.size()), file.data() + 2);
  qToLittleEndian<quint32>(quint32(kFileHeader + qsizetype(headerPart)), file.data() + 10);
  file.append(dib);
  return file;
}

}  // namespace quillet::host
