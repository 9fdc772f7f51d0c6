#include "host/common/image_arguments.h"

#include "host/common/png_end_offset.h"

namespace quillet::host {

const codec::Bytes* FindByteArgument(const codec::Value& map, const char* key) {
  const codec::Value* value = map.getIf<codec::Map>() ? map.find(key) : nullptr;
  return value ? value->getIf<codec::Bytes>() : nullptr;
}

std::optional<WriteImageArguments> ReadWriteImageArguments(const codec::Value& arguments) {
  const codec::Bytes* png = FindByteArgument(arguments, "png");
  const codec::Bytes* dib = FindByteArgument(arguments, "dib");
  if (!png || PngEndOffset(png->data(), png->size()) == 0 || !dib || dib->empty())
    return std::nullopt;
  return WriteImageArguments{png, dib};
}

}  // namespace quillet::host
