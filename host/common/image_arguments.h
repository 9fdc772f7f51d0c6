// The argument checks of the image channel's "writeImage" and "readText",
// the same on both hosts. "writeImage": a map with the byte arrays "png" (a
// PNG file up to an empty IEND chunk) and "dib" (a device-independent
// bitmap, placed on the clipboard as it is). "readText": a map with the
// integer "limit", the most UTF-8 bytes of text the app takes.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/codec/value.h"

namespace quillet::host {

// The byte array stored under the string key of map, or null when map is no
// map, the key is absent or its value is not a byte array.
const codec::Bytes* findByteArgument(const codec::Value& map, const char* key);

struct WriteImageArguments {
  const codec::Bytes* png;  // point into the arguments
  const codec::Bytes* dib;
};

// Both byte arrays, or nothing when either is missing or of another kind,
// when "png" is not a PNG file (pngEndOffset 0) or "dib" is empty. The hosts
// answer nothing with "invalid_image" / "Expected PNG and DIB image bytes".
std::optional<WriteImageArguments> readWriteImageArguments(const codec::Value& arguments);

// The "limit" of "readText" (32 or 64 bits), or nothing when the arguments
// are no map, or it is missing, negative or of another kind. The hosts answer
// nothing with "bad_arguments" / "Expected a text limit".
std::optional<std::uint64_t> readTextLimit(const codec::Value& arguments);

}  // namespace quillet::host
