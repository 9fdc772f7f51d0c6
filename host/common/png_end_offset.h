// Where a PNG file on the clipboard really ends.
//
// Clipboard owners sometimes hand over a buffer that is longer than the PNG
// file in it (allocation granularity, or a writer that pads). The host passes
// on only the file itself: everything up to the end of its first IEND chunk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::host {

// The length of the PNG file at the start of bytes: the offset just past its
// first IEND chunk with no data. 0 when the bytes do not start with the PNG
// signature, when a chunk length runs past the end, or when no empty IEND
// chunk is reached. Chunk CRCs and the types of other chunks are not checked.
std::size_t pngEndOffset(const std::uint8_t* bytes, std::size_t length);

}  // namespace quillet::host
