// Clipboard image bytes come from whichever program owns the clipboard: the
// PNG end search and the bitmap rules must hold for anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/common/dib_to_bmp.h"
#include "host/common/png_end_offset.h"

namespace {

std::uint32_t read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t end = quillet::host::pngEndOffset(data, size);
  if (end != 0 && (end > size || end < 8 + 12 || std::memcmp(data + end - 8, "IEND", 4) != 0))
    std::abort();

  const std::size_t headerPart = quillet::host::dibHeaderPart(data, size);
  const auto bmp = quillet::host::dibToBmpFile(data, size);
  if (bmp.empty()) return 0;
  // A file is only made from a bitmap whose header passed, it is never larger
  // than the limit, and its header describes it truthfully.
  if (headerPart == 0 || bmp.size() > quillet::host::kClipboardImageLimit) std::abort();
  if (bmp[0] != 'B' || bmp[1] != 'M' || read32(bmp.data() + 2) != bmp.size()) std::abort();
  const std::uint32_t headerSize = read32(bmp.data() + 14);
  if (read32(bmp.data() + 10) > bmp.size()) std::abort();
  if (headerSize != read32(data) && headerSize != 124) std::abort();
  return 0;
}
