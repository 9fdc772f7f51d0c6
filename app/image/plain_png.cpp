#include "app/image/plain_png.h"

#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "app/image/bulk_memory.h"
#include "app/image/png_fitting.h"

namespace quillet {

namespace {

constexpr int kSignatureBytes = 8;
constexpr int kChunkFraming = 12;  // length, type, CRC
constexpr int kHeaderBytes = 13;

struct Chunk {
  quint32 length;
  const char* type;
  const uchar* data;
};

bool isType(const Chunk& chunk, const char* type) {
  return std::memcmp(chunk.type, type, 4) == 0;
}

bool crcMatches(const Chunk& chunk) {
  const quint32 stored = qFromBigEndian<quint32>(chunk.data + chunk.length);
  return libdeflate_crc32(0, chunk.type, 4 + std::size_t(chunk.length)) == stored;
}

// PNG's Paeth predictor, written so that it compiles to conditional moves:
// the rows of a screenshot make its branches unpredictable.
inline int paeth(int left, int up, int upLeft) {
  const int toLeft = std::abs(up - upLeft);
  const int toUp = std::abs(left - upLeft);
  const int toUpLeft = std::abs(left + up - 2 * upLeft);
  const int upOrUpLeft = toUp <= toUpLeft ? up : upLeft;
  return toLeft <= toUp && toLeft <= toUpLeft ? left : upOrUpLeft;
}

// Undoes the row's filter while moving it from `from` to `to` (to <= from,
// so every byte is read before anything overwrites it). previous: the row
// above, already unfiltered, or nullptr for the first row. False for an
// unknown filter.
template <int Bpp>
bool unfilterRow(int filter, const uchar* from, uchar* to, const uchar* previous, int length) {
  switch (filter) {
    case 0:
      std::memmove(to, from, std::size_t(length));
      return true;
    case 1:
      for (int i = 0; i < length; ++i) to[i] = uchar(from[i] + (i >= Bpp ? to[i - Bpp] : 0));
      return true;
    case 2:
      if (!previous) {
        std::memmove(to, from, std::size_t(length));
      } else {
        for (int i = 0; i < length; ++i) to[i] = uchar(from[i] + previous[i]);
      }
      return true;
    case 3:
      for (int i = 0; i < length; ++i) {
        const int left = i >= Bpp ? to[i - Bpp] : 0;
        const int up = previous ? previous[i] : 0;
        to[i] = uchar(from[i] + ((left + up) >> 1));
      }
      return true;
    case 4:
      if (!previous) {
        for (int i = 0; i < length; ++i) to[i] = uchar(from[i] + (i >= Bpp ? to[i - Bpp] : 0));
        return true;
      }
      for (int i = 0; i < Bpp; ++i) to[i] = uchar(from[i] + previous[i]);
      for (int i = Bpp; i < length; ++i)
        to[i] = uchar(from[i] + paeth(to[i - Bpp], previous[i], previous[i - Bpp]));
      return true;
    default:
      return false;
  }
}

struct Header {
  qint64 width;
  qint64 height;
  int channels;
};

// The header of a file this decoder reads.
std::optional<Header> plainHeader(const uchar* fields, int maxSide) {
  const qint64 width = qFromBigEndian<quint32>(fields);
  const qint64 height = qFromBigEndian<quint32>(fields + 4);
  const int depth = fields[8], colourType = fields[9];
  const int compression = fields[10], filtering = fields[11], interlace = fields[12];
  if (depth != 8 || (colourType != 2 && colourType != 6) || compression != 0 || filtering != 0 ||
      interlace != 0 || width < 1 || height < 1 || width > maxSide || height > maxSide)
    return std::nullopt;
  return Header{width, height, colourType == 6 ? 4 : 3};
}

void releaseMemory(void* memory) {
  delete static_cast<BulkMemory*>(memory);
}

}  // namespace

std::optional<QImage> decodePlainPng(const QByteArray& png, int maxSide) {
  if (!hasPngSignature(png)) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uchar*>(png.constData());
  const std::size_t size = std::size_t(png.size());

  std::optional<Header> header;
  QByteArray stream;           // the IDAT chunks' data, joined
  stream.reserve(png.size());  // pages are only taken as they are written
  bool idatEnded = false, ended = false;
  for (std::size_t offset = kSignatureBytes; !ended;) {
    if (size - offset < kChunkFraming) return std::nullopt;
    const Chunk chunk{qFromBigEndian<quint32>(bytes + offset),
                      reinterpret_cast<const char*>(bytes + offset + 4), bytes + offset + 8};
    if (chunk.length > size - offset - kChunkFraming) return std::nullopt;
    offset += kChunkFraming + chunk.length;
    const bool isIdat = isType(chunk, "IDAT");
    if (!header) {
      if (!isType(chunk, "IHDR") || chunk.length != kHeaderBytes || !crcMatches(chunk))
        return std::nullopt;
      header = plainHeader(chunk.data, maxSide);
      if (!header) return std::nullopt;
    } else if (isIdat) {
      if (idatEnded || !crcMatches(chunk)) return std::nullopt;
      stream.append(reinterpret_cast<const char*>(chunk.data), qsizetype(chunk.length));
    } else if (isType(chunk, "IEND")) {
      ended = true;
    } else if (isType(chunk, "tRNS") || (!(chunk.type[0] & 0x20) && !isType(chunk, "PLTE"))) {
      // A transparent colour, or a critical chunk this decoder does not know.
      return std::nullopt;
    }
    if (!stream.isEmpty() && !isIdat) idatEnded = true;
  }
  if (stream.isEmpty()) return std::nullopt;

  const auto [width, height, channels] = *header;
  const qint64 rowBytes = width * channels;
  const qint64 filteredStride = rowBytes + 1;
  const qint64 stride = (rowBytes + 3) & ~qint64(3);  // what QImage asks for
  // The inflated rows lie far enough into the buffer that unfiltering, which
  // moves each row to its final place, never writes over a row still to come.
  const qint64 lead = stride > filteredStride ? (height - 1) * (stride - filteredStride) : 0;
  const qint64 filteredBytes = height * filteredStride;
  auto memory =
      std::make_unique<BulkMemory>(std::size_t(std::max(lead + filteredBytes, height * stride)));

  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) throw std::bad_alloc();
  std::size_t inflated = 0;
  const libdeflate_result result =
      libdeflate_zlib_decompress(inflater, stream.constData(), std::size_t(stream.size()),
                                 memory->data() + lead, std::size_t(filteredBytes), &inflated);
  libdeflate_free_decompressor(inflater);
  if (result != LIBDEFLATE_SUCCESS || qint64(inflated) != filteredBytes) return std::nullopt;
  stream = QByteArray();

  uchar* pixels = memory->data();
  const uchar* previous = nullptr;
  for (qint64 y = 0; y < height; ++y) {
    const uchar* from = pixels + lead + y * filteredStride;
    uchar* to = pixels + y * stride;
    const bool known = channels == 4
                           ? unfilterRow<4>(from[0], from + 1, to, previous, int(rowBytes))
                           : unfilterRow<3>(from[0], from + 1, to, previous, int(rowBytes));
    if (!known) return std::nullopt;
    previous = to;
  }
  QImage image(pixels, int(width), int(height), stride,
               channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888, releaseMemory,
               memory.get());
  if (image.isNull()) throw std::bad_alloc();
  memory.release();  // the image's now
  return image;
}

}  // namespace quillet
