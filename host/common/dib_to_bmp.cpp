/*
 * Validates a clipboard bitmap and builds a BMP file from it. readHeader checks the header fields
 * and computes, in 64 bits, the size of the header plus the colour table or masks. dibHeaderPart
 * reports that size. dibToBmpFile also checks the pixel rows and the size limit, then writes the
 * file header and copies the bitmap header, widened to version 5 when it is version 4. The table
 * and rows are copied as one block.
 */
#include "host/common/dib_to_bmp.h"

#include <cstring>

namespace quillet::host {

namespace {

constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kV4ToV5Padding = kV5Header - kV4Header;

std::uint16_t read16(const std::uint8_t* p) {
  // Little-endian byte reads, independent of host byte order and alignment.
  return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

void write32(std::uint8_t* p, std::uint32_t value) {
  p[0] = std::uint8_t(value);
  p[1] = std::uint8_t(value >> 8);
  p[2] = std::uint8_t(value >> 16);
  p[3] = std::uint8_t(value >> 24);
}

// The fields the rules look at, read once. All sizes are kept in 64 bits: a
// bitmap may claim a width, height or palette whose products overflow 32.
struct Header {
  std::uint32_t size;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t bitCount;
  std::uint64_t headerPart;
};

bool readHeader(const std::uint8_t* dib, std::size_t length, Header& header) {
  if (dib == nullptr || length < kInfoHeader) return false;
  header.size = read32(dib);
  if (header.size != kInfoHeader && header.size != kV4Header && header.size != kV5Header)
    return false;
  if (header.size > length) return false;
  header.width = std::int32_t(read32(dib + 4));
  header.height = std::int32_t(read32(dib + 8));
  // A negative height marks top-down rows; only its magnitude counts as rows later.
  if (header.width < 1 || header.height == 0) return false;
  if (read16(dib + 12) != 1) return false;
  header.bitCount = read16(dib + 14);
  switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  const std::uint32_t compression = read32(dib + 16);
  const bool bitfields = compression == kBiBitfields;
  if (compression != kBiRgb && !(bitfields && (header.bitCount == 16 || header.bitCount == 32)))
    return false;

  // For 8 bits or fewer, a count of 0 means the full 2^bitCount entries, e.g. 256 at 8 bits.
  std::uint64_t entries = read32(dib + 32);
  if (header.bitCount <= 8) {
    const std::uint64_t most = std::uint64_t(1) << header.bitCount;
    if (entries > most) return false;
    if (entries == 0) entries = most;
  }
  // The extra 12 bytes are the three 4-byte masks, which follow only the 40-byte header.
  header.headerPart =
      header.size + 4 * entries + (header.size == kInfoHeader && bitfields ? 12 : 0);
  return header.headerPart <= length;
}

}  // namespace

std::size_t dibHeaderPart(const std::uint8_t* dib, std::size_t length) {
  Header header;
  return readHeader(dib, length, header) ? std::size_t(header.headerPart) : 0;
}

std::vector<std::uint8_t> dibToBmpFile(const std::uint8_t* dib, std::size_t length) {
  Header header;
  if (!readHeader(dib, length, header)) return {};

  const std::uint64_t stride =
      ((std::uint64_t(header.bitCount) * std::uint64_t(header.width) + 31) / 32) * 4;
  const std::uint64_t rows = header.height < 0 ? std::uint64_t(-std::int64_t(header.height))
                                               : std::uint64_t(header.height);
  // Divides rather than multiplies so a huge height cannot overflow; stride is at least 4.
  if ((length - header.headerPart) / stride < rows) return {};
  const std::uint64_t pixelBytes = rows * stride;

  const std::size_t padding = header.size == kV4Header ? kV4ToV5Padding : 0;
  const std::uint64_t fileSize = kFileHeader + padding + header.headerPart + pixelBytes;
  if (fileSize > kClipboardImageLimit) return {};

  std::vector<std::uint8_t> file(std::size_t(fileSize), 0);
  std::uint8_t* out = file.data();
  out[0] = 'B';
  out[1] = 'M';
  write32(out + 2, std::uint32_t(fileSize));
  // Pixel data offset: e.g. a 40-byte header with 256 entries gives 14 + 40 + 1024 = 1078.
  write32(out + 10, std::uint32_t(kFileHeader + padding + header.headerPart));
  out += kFileHeader;

  std::memcpy(out, dib, header.size);
  // Overwrites the copied size field with 124.
  if (padding != 0) write32(out, kV5Header);  // the 16 added bytes stay zero
  out += header.size + padding;

  // The colour table (or masks) and the rows follow the header directly, so
  // they travel as one block.
  std::memcpy(out, dib + header.size, std::size_t(header.headerPart - header.size + pixelBytes));
  return file;
}

}  // namespace quillet::host
