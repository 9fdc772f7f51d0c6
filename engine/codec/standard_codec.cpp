/*
 * Implements the writer, the reader and the byte-array shortcuts of the message encoding.
 * encodedSize predicts a value's length at a given offset so that encodeMessage can reserve once
 * before MessageWriter::writeValue appends type bytes, size fields, zero padding and raw memory.
 * MessageReader walks a borrowed buffer through take, the one place that checks bounds and
 * advances position_, so every read path throws DecodeError rather than reading past the end.
 * decodeMessage reads one value and then demands the end. encodeByteArrayMessage, findByteArray
 * and takeByteArray build or find a final uint8 array inside a message's own buffer.
 */
#include "engine/codec/standard_codec.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quillet::codec {

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the message encoding copies numbers as they lie in memory: little-endian hosts only"
#endif

namespace {

// Type bytes of the encoding.
enum Tag : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUint8Array = 8,
  kInt32Array = 9,
  kInt64Array = 10,
  kFloat64Array = 11,
  kList = 12,
  kMap = 13,
  kFloat32Array = 14,
};

// Mirrors the three forms of writeSize: 253 takes 1 byte, 254 takes 3, 70000 takes 5. The 2^32
// limit is left to writeSize.
std::size_t sizeFieldLength(std::size_t size) {
  return size < 254 ? 1 : size <= 0xFFFF ? 3 : 5;
}

// Bytes needed to reach the next multiple of alignment, e.g. offset 5, alignment 8 gives 3;
// alignment 1 always gives 0.
std::size_t padding(std::size_t offset, std::size_t alignment) {
  const std::size_t mod = offset % alignment;
  return mod ? alignment - mod : 0;
}

template <typename T>
std::size_t arraySize(const std::vector<T>& items, std::size_t offset) {
  // The padding depends on where the elements start, after the tag and the size field. Three int32
  // at offset 2: elements start at 4, no padding, 1 + 1 + 0 + 12 = 14 bytes; at offset 0 they
  // start at 2, padding 2, 16 bytes.
  offset += 1 + sizeFieldLength(items.size());
  return 1 + sizeFieldLength(items.size()) + padding(offset, sizeof(T)) + items.size() * sizeof(T);
}

// Well-formed UTF-8 (RFC 3629): no over-long forms, no surrogates, nothing
// above U+10FFFF.
bool isValidUtf8(const std::uint8_t* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;  // bounds of the second byte
    // Leads 0x80 to 0xC1 (continuation bytes and the over-long C0 and C1) and 0xF5 and above fall
    // to the final else.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // over-long
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;   // over-long
      if (c == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end fails without
    // reading past n.
    if (n - i < length) return false;
    if (s[i + 1] < low || s[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
    i += length;
  }
  return true;
}

}  // namespace

// Must agree byte for byte with writeValue. The offset matters only for float64 and typed arrays,
// whose padding depends on their place in the message; lists and maps pass the running end to each
// item so nested padding comes out right.
std::size_t encodedSize(const Value& value, std::size_t offset) {
  switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Bool:
      return 1;
    case Value::Type::Int32:
      return 5;
    case Value::Type::Int64:
      return 9;
    case Value::Type::Float64:
      // Float64 at offset 3: tag at 3, data would start at 4, so 4 bytes of padding and 13 in all.
      return 1 + padding(offset + 1, 8) + 8;
    case Value::Type::String: {
      const std::size_t n = value.getIf<std::string>()->size();
      return 1 + sizeFieldLength(n) + n;
    }
    case Value::Type::Uint8Array:
      return arraySize(*value.getIf<Bytes>(), offset);
    case Value::Type::Int32Array:
      return arraySize(*value.getIf<std::vector<std::int32_t>>(), offset);
    case Value::Type::Int64Array:
      return arraySize(*value.getIf<std::vector<std::int64_t>>(), offset);
    case Value::Type::Float64Array:
      return arraySize(*value.getIf<std::vector<double>>(), offset);
    case Value::Type::Float32Array:
      return arraySize(*value.getIf<std::vector<float>>(), offset);
    case Value::Type::List: {
      const List& list = *value.getIf<List>();
      std::size_t end = offset + 1 + sizeFieldLength(list.size());
      for (const Value& item : list) end += encodedSize(item, end);
      return end - offset;
    }
    case Value::Type::Map: {
      const Map& map = *value.getIf<Map>();
      std::size_t end = offset + 1 + sizeFieldLength(map.size());
      for (const auto& [k, v] : map) {
        end += encodedSize(k, end);
        end += encodedSize(v, end);
      }
      return end - offset;
    }
  }
  return 0;
}

// --- writing ---------------------------------------------------------------

void MessageWriter::writeRaw(const void* data, std::size_t size) {
  if (size == 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
}

// Always writes the shortest form, which readSize insists on.
void MessageWriter::writeSize(std::size_t size) {
  if (size < 254) {
    writeByte(static_cast<std::uint8_t>(size));
  } else if (size <= 0xFFFF) {
    writeByte(254);
    const auto n = static_cast<std::uint16_t>(size);
    // Copies the integer as it lies in memory, which the #error check above makes little-endian.
    writeRaw(&n, 2);
  } else if (size <= std::numeric_limits<std::uint32_t>::max()) {
    writeByte(255);
    const auto n = static_cast<std::uint32_t>(size);
    writeRaw(&n, 4);
  } else {
    throw std::length_error("a message value holds 2^32 or more elements");
  }
}

void MessageWriter::align(std::size_t alignment) {
  // Padding is counted from the start of bytes_, which is why a writer must begin a fresh message;
  // the reader rejects any non-zero pad byte.
  bytes_.insert(bytes_.end(), padding(bytes_.size(), alignment), 0);
}

void MessageWriter::writeValue(const Value& value) {
  // Tag, count, then zero padding so the elements start at a multiple of sizeof(T) in the message;
  // for bytes the padding is always 0.
  auto array = [this](std::uint8_t tag, const auto& items) {
    using T = typename std::decay_t<decltype(items)>::value_type;
    writeByte(tag);
    writeSize(items.size());
    align(sizeof(T));
    writeRaw(items.data(), items.size() * sizeof(T));
  };
  switch (value.type()) {
    case Value::Type::Null:
      writeByte(kNull);
      break;
    case Value::Type::Bool:
      writeByte(*value.getIf<bool>() ? kTrue : kFalse);
      break;
    case Value::Type::Int32:
      writeByte(kInt32);
      // Integers are not aligned; only float64 and typed array elements are.
      writeRaw(value.getIf<std::int32_t>(), 4);
      break;
    case Value::Type::Int64:
      writeByte(kInt64);
      writeRaw(value.getIf<std::int64_t>(), 8);
      break;
    case Value::Type::Float64:
      writeByte(kFloat64);
      align(8);
      writeRaw(value.getIf<double>(), 8);
      break;
    case Value::Type::String: {
      const std::string& text = *value.getIf<std::string>();
      writeByte(kString);
      writeSize(text.size());
      writeRaw(text.data(), text.size());
      break;
    }
    case Value::Type::Uint8Array:
      array(kUint8Array, *value.getIf<Bytes>());
      break;
    case Value::Type::Int32Array:
      array(kInt32Array, *value.getIf<std::vector<std::int32_t>>());
      break;
    case Value::Type::Int64Array:
      array(kInt64Array, *value.getIf<std::vector<std::int64_t>>());
      break;
    case Value::Type::Float64Array:
      array(kFloat64Array, *value.getIf<std::vector<double>>());
      break;
    case Value::Type::Float32Array:
      array(kFloat32Array, *value.getIf<std::vector<float>>());
      break;
    case Value::Type::List: {
      const List& list = *value.getIf<List>();
      writeByte(kList);
      writeSize(list.size());
      for (const Value& item : list) writeValue(item);
      break;
    }
    case Value::Type::Map: {
      const Map& map = *value.getIf<Map>();
      writeByte(kMap);
      writeSize(map.size());
      for (const auto& [k, v] : map) {
        writeValue(k);
        writeValue(v);
      }
      break;
    }
  }
}

// --- reading ---------------------------------------------------------------

const std::uint8_t* MessageReader::take(std::size_t count) {
  // Compares with what is left instead of forming position_ + count, which could wrap; position_
  // never exceeds size_.
  if (count > size_ - position_) throw DecodeError("message truncated");
  const std::uint8_t* at = data_ + position_;
  position_ += count;
  return at;
}

std::uint8_t MessageReader::readByte() {
  return *take(1);
}

std::size_t MessageReader::readSize() {
  const std::uint8_t first = readByte();
  // A longer form holding a small size is refused, e.g. 254 followed by the uint16 10, since
  // writeSize would write 10 in one byte and the message would not encode again to the same bytes.
  if (first < 254) return first;
  if (first == 254) {
    std::uint16_t n;
    std::memcpy(&n, take(2), 2);
    if (n < 254) throw DecodeError("over-long size");
    return n;
  }
  // Only 255 remains here.
  std::uint32_t n;
  std::memcpy(&n, take(4), 4);
  if (n <= 0xFFFF) throw DecodeError("over-long size");
  return n;
}

void MessageReader::alignTo(std::size_t alignment) {
  // Counted from data_, so it matches the writer only when data_ is the start of the message.
  const std::size_t count = padding(position_, alignment);
  const std::uint8_t* pad = take(count);
  for (std::size_t i = 0; i < count; ++i)
    if (pad[i] != 0) throw DecodeError("non-zero alignment padding");
}

template <typename T>
std::vector<T> MessageReader::readArray() {
  const std::size_t count = readSize();
  alignTo(sizeof(T));
  // count < 2^32, so the product fits in 64 bits.
  if (static_cast<std::uint64_t>(count) * sizeof(T) > size_ - position_)
    throw DecodeError("message truncated");
  // The check above guarantees the product fits in what is left, so it cannot wrap when size_t is
  // 32 bits.
  const std::uint8_t* at = take(count * sizeof(T));
  std::vector<T> items(count);
  // memcpy into the vector also avoids reading elements from an unaligned address; skipped for
  // zero because data() may then be null.
  if (count) std::memcpy(items.data(), at, count * sizeof(T));
  return items;
}

// No alignTo: single bytes need none, and take alone bounds the count.
template <>
std::vector<std::uint8_t> MessageReader::readArray<std::uint8_t>() {
  const std::size_t count = readSize();
  const std::uint8_t* at = take(count);
  return std::vector<std::uint8_t>(at, at + count);
}

Value MessageReader::readValue() {
  return readValue(0);
}

// depth counts the lists and maps that enclose this value; only lists and maps check it.
Value MessageReader::readValue(int depth) {
  const std::uint8_t tag = readByte();
  switch (tag) {
    case kNull:
      return Value();
    case kTrue:
      return Value(true);
    case kFalse:
      return Value(false);
    case kInt32: {
      std::int32_t n;
      std::memcpy(&n, take(4), 4);
      return Value(n);
    }
    case kInt64: {
      std::int64_t n;
      std::memcpy(&n, take(8), 8);
      return Value(n);
    }
    case kFloat64: {
      alignTo(8);
      double d;
      std::memcpy(&d, take(8), 8);
      return Value(d);
    }
    case kString: {
      const std::size_t n = readSize();
      const std::uint8_t* at = take(n);
      if (!isValidUtf8(at, n)) throw DecodeError("string is not valid UTF-8");
      return Value(std::string(reinterpret_cast<const char*>(at), n));
    }
    case kUint8Array:
      return Value(readArray<std::uint8_t>());
    case kInt32Array:
      return Value(readArray<std::int32_t>());
    case kInt64Array:
      return Value(readArray<std::int64_t>());
    case kFloat64Array:
      return Value(readArray<double>());
    case kFloat32Array:
      return Value(readArray<float>());
    case kList:
    case kMap: {
      if (depth >= kMaxNesting) throw DecodeError("lists and maps nested too deeply");
      const std::size_t count = readSize();
      // Each element takes at least one byte: a count beyond what is left
      // cannot be right, and must not make us reserve memory for it.
      const std::size_t perElement = tag == kList ? 1 : 2;
      // A map pair needs at least two bytes: with 10 bytes left a count of 6 fails (6 > 5) before
      // any reserve.
      if (count > (size_ - position_) / perElement) throw DecodeError("message truncated");
      if (tag == kList) {
        List list;
        list.reserve(count);
        for (std::size_t i = 0; i < count; ++i) list.push_back(readValue(depth + 1));
        return Value(std::move(list));
      }
      Map map;
      map.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        // Key before value, and pairs are appended in order, duplicates kept, since Map is a
        // vector.
        Value key = readValue(depth + 1);
        Value value = readValue(depth + 1);
        map.emplace_back(std::move(key), std::move(value));
      }
      return Value(std::move(map));
    }
    default:
      // Also reached for tag 5, which the encoding does not use.
      throw DecodeError("unknown value type " + std::to_string(tag));
  }
}

void MessageReader::expectEnd() const {
  if (!atEnd()) throw DecodeError("trailing bytes after the message");
}

Bytes encodeMessage(const Value& value) {
  MessageWriter writer;
  // One allocation, as encodedSize matches what writeValue writes.
  writer.reserve(encodedSize(value));
  writer.writeValue(value);
  return writer.take();
}

Value decodeMessage(const std::uint8_t* data, std::size_t size) {
  MessageReader reader(data, size);
  Value value = reader.readValue();
  reader.expectEnd();
  return value;
}

// The head (prefix, tag, size field) is built in a small writer and inserted before the array's
// bytes. With prefix {0} and 300 bytes the head is 0, 8, 254 and the uint16 300: five bytes, and
// the array shifts up by five.
Bytes encodeByteArrayMessage(const Bytes& prefix, Bytes array) {
  MessageWriter head;
  for (const std::uint8_t byte : prefix) head.writeByte(byte);
  head.writeByte(kUint8Array);
  head.writeSize(array.size());  // a uint8 array needs no alignment
  const Bytes bytes = head.take();
  array.insert(array.begin(), bytes.begin(), bytes.end());
  return array;
}

std::optional<ByteSpan> findByteArray(const Bytes& message, std::size_t prefixLength) {
  // The <= also guarantees message[prefixLength] exists before it is read.
  if (message.size() <= prefixLength || message[prefixLength] != kUint8Array) return std::nullopt;
  // Starts after the tag; only readSize runs, so the offset of the reader's start does not matter.
  MessageReader reader(message.data() + prefixLength + 1, message.size() - prefixLength - 1);
  std::size_t count = 0;
  try {
    count = reader.readSize();
  } catch (const DecodeError&) {
    return std::nullopt;
  }
  // readSize takes only the shortest form, so the field's length follows
  // from the count.
  const std::size_t head = prefixLength + 1 + sizeFieldLength(count);
  // Exactly count bytes must follow the head: trailing or missing bytes give nullopt.
  if (message.size() - head != count) return std::nullopt;
  return ByteSpan{head, count};
}

std::optional<Bytes> takeByteArray(Bytes& message, std::size_t prefixLength) {
  const std::optional<ByteSpan> span = findByteArray(message, prefixLength);
  if (!span) return std::nullopt;
  Bytes array;
  // The swap happens only after findByteArray succeeded, so a failure leaves message untouched;
  // erase then moves the array down over the head within the same buffer.
  array.swap(message);
  array.erase(array.begin(), array.begin() + std::ptrdiff_t(span->offset));
  return array;
}

}  // namespace quillet::codec
