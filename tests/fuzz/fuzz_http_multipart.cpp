// Fuzz target: the emulator's reading of a storage upload, as any client
// could send it. The first line is the Content-Type header, the rest the
// body. Every part found must be a piece of the body, and no more parts than
// allowed may come out.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/first_line.h"
#include "tools/cloud-emulator/multipart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [contentType, body] = splitFirstLine(data, size);

  std::optional<std::string> boundary = emulator::multipartBoundary(contentType);
  if (!boundary) return 0;
  if (boundary->empty() || boundary->size() > 70) std::abort();
  std::string error;
  auto parts = emulator::parseMultipart(body, *boundary, 4, &error);
  if (!parts) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (parts->size() > 4) std::abort();
  for (const auto& part : *parts) {
    if (body.find(part.body) == std::string_view::npos) std::abort();
    if (part.body.find("\r\n--" + *boundary) != std::string::npos) std::abort();
    for (const auto& [name, value] : part.headers)
      if (name.empty() || name.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
