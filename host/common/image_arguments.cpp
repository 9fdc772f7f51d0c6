/*
 * Checks the arguments of the image channel's two methods. The results point into the caller's
 * value or hold a plain number.
 */
#include "host/common/image_arguments.h"

#include "host/common/png_end_offset.h"

namespace quillet::host {

const codec::Bytes* findByteArgument(const codec::Value& map, const char* key) {
  const codec::Value* value = map.getIf<codec::Map>() ? map.find(key) : nullptr;
  return value ? value->getIf<codec::Bytes>() : nullptr;
}

std::optional<WriteImageArguments> readWriteImageArguments(const codec::Value& arguments) {
  const codec::Bytes* png = findByteArgument(arguments, "png");
  const codec::Bytes* dib = findByteArgument(arguments, "dib");
  // Only a nonzero end offset is required, so a png buffer padded after its empty IEND chunk still
  // passes.
  if (!png || pngEndOffset(png->data(), png->size()) == 0 || !dib || dib->empty())
    return std::nullopt;
  return WriteImageArguments{png, dib};
}

std::optional<std::uint64_t> readTextLimit(const codec::Value& arguments) {
  const codec::Value* value = arguments.getIf<codec::Map>() ? arguments.find("limit") : nullptr;
  // -1 stays when "limit" is absent or neither integer kind, so the check below refuses it.
  std::int64_t limit = -1;
  if (const auto* narrow = value ? value->getIf<std::int32_t>() : nullptr) limit = *narrow;
  if (const auto* wide = value ? value->getIf<std::int64_t>() : nullptr) limit = *wide;
  if (limit < 0) return std::nullopt;
  return std::uint64_t(limit);
}

}  // namespace quillet::host
