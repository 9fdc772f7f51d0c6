// The argument checks of the image channel's "writeImage", the same on both
// hosts: a map with the byte arrays "png" (a PNG file up to an empty IEND
// chunk) and "dib" (a device-independent bitmap, placed on the clipboard as
// it is).
#pragma once

#include <optional>

#include "engine/codec/value.h"

namespace quillet::host {

// The byte array stored under the string key of map, or null when map is no
// map, the key is absent or its value is not a byte array.
const codec::Bytes* FindByteArgument(const codec::Value& map, const char* key);

struct WriteImageArguments {
  const codec::Bytes* png;  // point into the arguments
  const codec::Bytes* dib;
};

// Both byte arrays, or nothing when either is missing or of another kind,
// when "png" is not a PNG file (PngEndOffset 0) or "dib" is empty. The hosts
// answer nothing with "invalid_image" / "Expected PNG and DIB image bytes".
std::optional<WriteImageArguments> ReadWriteImageArguments(const codec::Value& arguments);

}  // namespace quillet::host
