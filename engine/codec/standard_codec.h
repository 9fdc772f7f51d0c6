// The standard message encoding: how a Value travels as bytes.
//
// A value is one type byte followed by its data, little-endian:
//   0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64, 7 UTF-8 string,
//   8 uint8 array, 9 int32 array, 10 int64 array, 11 float64 array, 12 list,
//   13 map (key, value, key, value ...), 14 float32 array.
// Lengths and counts are one byte below 254, else 254 and a uint16, else 255
// and a uint32. A float64 and the elements of a typed array are aligned to
// their own size, counted from the start of the message, with zero padding.
//
// Decoding reads outside input. It accepts only what the encoder writes
// (sizes in their shortest form, zero padding, valid UTF-8, nesting at most
// kMaxNesting deep) and nothing after the last value, so that every message
// that decodes encodes again to the same bytes. It never reads past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/codec/value.h"

namespace quillet::codec {

// Lists and maps inside each other deeper than this are refused: the decoder
// and the value's destructor recurse once per level.
inline constexpr int kMaxNesting = 512;

// Bytes that are not a well-formed message.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes values one after the other into one message. Alignment is counted
// from the start of the message, so a writer always starts an empty message.
class MessageWriter {
 public:
  // Reserves room for this many bytes (see encodedSize) so that writing
  // copies every byte once.
  void reserve(std::size_t size) { bytes_.reserve(size); }
  void writeByte(std::uint8_t byte) { bytes_.push_back(byte); }
  // Throws std::length_error for a string, array, list or map of 2^32 or more
  // elements, which the size encoding cannot express.
  void writeValue(const Value& value);
  // The size field of strings, arrays, lists and maps.
  void writeSize(std::size_t size);
  std::size_t size() const { return bytes_.size(); }
  Bytes take() { return std::move(bytes_); }

 private:
  void align(std::size_t alignment);
  void writeRaw(const void* data, std::size_t size);

  Bytes bytes_;
};

// Reads values one after the other from one message; throws DecodeError.
class MessageReader {
 public:
  MessageReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool atEnd() const { return position_ == size_; }
  std::uint8_t readByte();
  Value readValue();
  // The size field of strings, arrays, lists and maps.
  std::size_t readSize();
  // Throws DecodeError unless every byte has been read.
  void expectEnd() const;

 private:
  Value readValue(int depth);
  void alignTo(std::size_t alignment);
  const std::uint8_t* take(std::size_t count);
  template <typename T>
  std::vector<T> readArray();

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// The number of bytes value takes when written at offset of a message
// (padding included).
std::size_t encodedSize(const Value& value, std::size_t offset = 0);

// A message that holds exactly one value.
Bytes encodeMessage(const Value& value);
Value decodeMessage(const std::uint8_t* data, std::size_t size);
inline Value decodeMessage(const Bytes& bytes) {
  return decodeMessage(bytes.data(), bytes.size());
}

// A message of the bytes in prefix followed by one uint8 array value, built
// in the array's own buffer: the array moves up within it to make room for
// the head, where encoding would copy it into a new buffer. For large arrays
// (clipboard images) a copy into fresh memory costs far more than the move.
Bytes encodeByteArrayMessage(const Bytes& prefix, Bytes array);

// Where a uint8 array lies in a message: its bytes are message[offset] to
// message[offset + size - 1].
struct ByteSpan {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// When message is prefixLength bytes followed by exactly one uint8 array
// value, where that array's bytes lie in it; otherwise nullopt. Reads only
// the value's head, so a caller can use a large array where it lies, without
// moving or copying it.
std::optional<ByteSpan> findByteArray(const Bytes& message, std::size_t prefixLength);

// The same array in the message's own buffer (the message is left empty);
// otherwise nullopt, and the message is untouched. The array moves down
// within the buffer over the head: findByteArray spares that move.
std::optional<Bytes> takeByteArray(Bytes& message, std::size_t prefixLength);

}  // namespace quillet::codec
