#include "host/common/png_end_offset.h"

#include <cstring>

namespace quillet::host {

namespace {

constexpr std::uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC

std::uint32_t readBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

}  // namespace

std::size_t pngEndOffset(const std::uint8_t* bytes, std::size_t length) {
  if (bytes == nullptr || length < sizeof kPngSignature) return 0;
  if (std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0) return 0;
  std::size_t offset = sizeof kPngSignature;
  while (length - offset >= kChunkOverhead) {
    const std::uint32_t dataLength = readBigEndian32(bytes + offset);
    // Compared against what is left rather than summed, so that a huge length
    // cannot wrap the offset around.
    if (dataLength > length - offset - kChunkOverhead) return 0;
    if (dataLength == 0 && std::memcmp(bytes + offset + 4, "IEND", 4) == 0)
      return offset + kChunkOverhead;
    offset += kChunkOverhead + dataLength;
  }
  return 0;
}

}  // namespace quillet::host
