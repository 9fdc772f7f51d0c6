// The standard message encoding: every kind of value byte for byte, the
// alignment rules, the three size forms, and what decoding refuses.
#include "engine/codec/standard_codec.h"

#include <gtest/gtest.h>

#include "tests/engine/codec/hex_bytes.h"

#include <cmath>
#include <limits>

namespace quillet::codec {
namespace {

using test::hex;

// Checks the standard message encoding against exact expected bytes and round trips, mostly
// through tables of cases run in a loop under SCOPED_TRACE so a failure names its case. Values are
// built with Value and expected bytes with hex; encodeMessage, encodedSize and decodeMessage must
// all agree on each row. Further tests cover the size field forms, integer widths and special
// doubles, nested values and lookup with find, inputs that decodeMessage must refuse with
// DecodeError, the nesting limit kMaxNesting, and the text form used for logs. No test shares
// state with another.
struct EncodingCase {
  const char* name;
  Value value;
  Bytes bytes;
};

TEST(StandardCodecTest, EncodesEveryKindByteForByte) {
  // Alignment counts from the message start: in "float64 inside a list", the 6 sits at offset 3,
  // so four zero bytes follow and the double fills offsets 8 to 15. In "int32 array after a
  // string", the element already falls at offset 8, so no padding is written.
  const EncodingCase cases[] = {
      {"null", Value(), hex({0})},
      {"true", Value(true), hex({1})},
      {"false", Value(false), hex({2})},
      {"int32", Value(std::int32_t{-2}), hex({3, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"int64", Value(std::int64_t{1} << 40), hex({4, 0, 0, 0, 0, 0, 1, 0, 0})},
      {"float64 padded to 8", Value(1.5),
       hex({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
      {"utf-8 string", Value("h\xC3\xA9llo"), hex({7, 6, 'h', 0xC3, 0xA9, 'l', 'l', 'o'})},
      {"empty string", Value(""), hex({7, 0})},
      {"uint8 array", Value(Bytes{1, 2, 3}), hex({8, 3, 1, 2, 3})},
      {"int32 array padded to 4", Value(std::vector<std::int32_t>{1, -1}),
       hex({9, 2, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"int64 array padded to 8", Value(std::vector<std::int64_t>{7}),
       hex({10, 1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0})},
      {"float64 array padded to 8", Value(std::vector<double>{0.5}),
       hex({11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F})},
      {"float32 array padded to 4", Value(std::vector<float>{1.0f}),
       hex({14, 1, 0, 0, 0, 0, 0x80, 0x3F})},
      {"empty typed array is padded all the same", Value(std::vector<double>{}),
       hex({11, 0, 0, 0, 0, 0, 0, 0})},
      {"list", Value(List{Value(), Value("a")}), hex({12, 2, 0, 7, 1, 'a'})},
      {"map keeps order", Value(Map{{Value("k"), Value(std::int32_t{1})}, {Value(false), Value()}}),
       hex({13, 2, 7, 1, 'k', 3, 1, 0, 0, 0, 2, 0})},
      // The float's padding depends on where it stands in the message.
      {"float64 inside a list", Value(List{Value(true), Value(2.0)}),
       hex({12, 2, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40})},
      {"int32 array after a string", Value(List{Value("ab"), Value(std::vector<std::int32_t>{5})}),
       hex({12, 2, 7, 2, 'a', 'b', 9, 1, 5, 0, 0, 0})},
  };
  // Each row is checked four ways: the exact bytes, the size predicted without encoding, and a
  // decode that must restore both the kind and the value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeMessage(c.value), c.bytes);
    EXPECT_EQ(encodedSize(c.value), c.bytes.size());
    const Value decoded = decodeMessage(c.bytes);
    EXPECT_EQ(decoded.type(), c.value.type());
    EXPECT_EQ(decoded, c.value);
  }
}

TEST(StandardCodecTest, KeepsIntegerWidthsAndSpecialDoubles) {
  // An int32 and an int64 of the same number stay apart.
  EXPECT_NE(Value(std::int32_t{5}), Value(std::int64_t{5}));
  // The 5 fits in an int32, yet it must come back as an Int64.
  EXPECT_EQ(decodeMessage(encodeMessage(Value(std::int64_t{5}))).type(), Value::Type::Int64);

  // NaN is tested with isnan because it never compares equal to itself, and negative zero with
  // signbit because it compares equal to 0.0.
  const Value nan = decodeMessage(encodeMessage(Value(std::nan(""))));
  EXPECT_TRUE(std::isnan(*nan.getIf<double>()));
  const Value negativeZero = decodeMessage(encodeMessage(Value(-0.0)));
  EXPECT_TRUE(std::signbit(*negativeZero.getIf<double>()));
  // The lowest int64 exercises the sign bit in the top byte of all eight.
  const auto min = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(*decodeMessage(encodeMessage(Value(min))).getIf<std::int64_t>(), min);
}

// A size below 254 takes one byte. 254 is a marker for a two-byte little-endian size and 255 for a
// four-byte one, so a size of 254 itself needs the marker: {254, 254, 0}.
TEST(StandardCodecTest, WritesSizesInTheirShortestForm) {
  struct SizeCase {
    std::size_t size;
    Bytes header;  // type byte and size field
  };
  const SizeCase cases[] = {
      {253, hex({8, 253})},
      {254, hex({8, 254, 254, 0})},
      {65535, hex({8, 254, 0xFF, 0xFF})},
      {65536, hex({8, 255, 0, 0, 1, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes payload(c.size);
    for (std::size_t i = 0; i < c.size; ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes message = encodeMessage(Value(payload));
    // Asserted first so the std::equal on the next line never reads past the end of the message.
    ASSERT_EQ(message.size(), c.header.size() + c.size);
    EXPECT_TRUE(std::equal(c.header.begin(), c.header.end(), message.begin()));
    EXPECT_EQ(decodeMessage(message), Value(payload));
  }
  // Counts of lists use the same form.
  const Bytes list = encodeMessage(Value(List(300, Value())));
  // 300 is 0x012C, written low byte first after the 254 marker.
  EXPECT_EQ(Bytes(list.begin(), list.begin() + 4), hex({12, 254, 0x2C, 0x01}));
  EXPECT_EQ(decodeMessage(list), Value(List(300, Value())));
}

TEST(StandardCodecTest, RoundTripsNestedValues) {
  // Mixes a map, a list, typed arrays, an int64 key and multi-byte UTF-8 text in one message.
  const Value value(Map{
      {Value("png"), Value(Bytes{0x89, 'P', 'N', 'G'})},
      {Value("list"), Value(List{Value(1.25), Value(std::vector<float>{0.5f, -1.0f}),
                                 Value(Map{{Value(std::int64_t{9}), Value(List{})}})})},
      {Value("text"), Value("\xF0\x9F\x98\x80 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")},
  });
  const Bytes bytes = encodeMessage(value);
  EXPECT_EQ(bytes.size(), encodedSize(value));
  const Value decoded = decodeMessage(bytes);
  EXPECT_EQ(decoded, value);
  // Encoding the decoded value again must give the same bytes, so map order and alignment survive
  // the round trip.
  EXPECT_EQ(encodeMessage(decoded), bytes);
  ASSERT_NE(decoded.find("png"), nullptr);
  EXPECT_EQ(*decoded.find("png"), Value(Bytes{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(decoded.find("missing"), nullptr);
  // find on a value that is not a map gives nullptr.
  EXPECT_EQ(Value("png").find("png"), nullptr);
}

TEST(StandardCodecTest, RefusesMalformedMessages) {
  struct BadCase {
    const char* name;
    Bytes bytes;
  };
  // Every case must throw DecodeError, including size fields that claim far more than the few
  // bytes after them. An over-long size is a wider form used for a size that fits a shorter one,
  // such as 3 written after the 254 marker.
  const BadCase cases[] = {
      {"empty message", {}},
      {"int32 cut short", hex({3, 1, 2})},
      {"int64 cut short", hex({4, 1, 2, 3, 4, 5, 6, 7})},
      {"float64 without its padding", hex({6, 0, 0})},
      {"float64 cut short", hex({6, 0, 0, 0, 0, 0, 0, 0, 1, 2})},
      {"string longer than the message", hex({7, 5, 'a'})},
      {"size field cut short", hex({7, 254, 1})},
      {"four-byte size field cut short", hex({8, 255, 0, 0, 1})},
      {"byte array claiming 4 GiB", hex({8, 255, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2})},
      {"int64 array claiming more than is there",
       hex({10, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"list claiming 4G elements", hex({12, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0})},
      {"list missing an element", hex({12, 2, 0})},
      {"map missing a value", hex({13, 1, 7, 1, 'k'})},
      {"trailing byte", hex({0, 0})},
      {"trailing bytes after a list", hex({12, 1, 1, 1})},
      {"unknown type 5", hex({5, 1, '1'})},
      {"unknown type 15", hex({15})},
      {"over-long two-byte size", hex({7, 254, 3, 0, 'a', 'b', 'c'})},
      {"over-long four-byte size", hex({8, 255, 0xFF, 0xFF, 0, 0})},
      {"non-zero padding", hex({6, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"over-long UTF-8", hex({7, 2, 0xC0, 0x80})},
      {"UTF-8 surrogate", hex({7, 3, 0xED, 0xA0, 0x80})},
      {"UTF-8 above U+10FFFF", hex({7, 4, 0xF4, 0x90, 0x80, 0x80})},
      {"UTF-8 sequence cut short", hex({7, 2, 'a', 0xE2})},
      {"stray UTF-8 continuation byte", hex({7, 1, 0x80})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(decodeMessage(c.bytes), DecodeError);
  }
}

TEST(StandardCodecTest, LimitsNesting) {
  // depth lists of one element each, nested inside one another, around a single null.
  auto nested = [](int depth) {
    Bytes bytes;
    for (int i = 0; i < depth; ++i) {
      bytes.push_back(12);
      bytes.push_back(1);
    }
    bytes.push_back(0);
    return bytes;
  };
  // Exactly kMaxNesting levels are accepted and one more is refused.
  EXPECT_NO_THROW(decodeMessage(nested(kMaxNesting)));
  EXPECT_THROW(decodeMessage(nested(kMaxNesting + 1)), DecodeError);
  EXPECT_THROW(decodeMessage(nested(100000)), DecodeError);
}

// Doubles keep their ".0". Strings are bare at the top level but quoted inside containers, and a
// long array shows its first 16 items and then its count.
TEST(StandardCodecTest, DisplaysValuesForLogs) {
  EXPECT_EQ(toDisplayString(Value()), "null");
  EXPECT_EQ(toDisplayString(Value("text")), "text");
  EXPECT_EQ(toDisplayString(Value(2.0)), "2.0");
  EXPECT_EQ(toDisplayString(Value(Map{{Value("k"), Value(List{Value("v"), Value(true)})}})),
            "{\"k\": [\"v\", true]}");
  EXPECT_EQ(toDisplayString(Value(Bytes(20, 1))),
            "[1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, ... (20 items)]");
}

}  // namespace
}  // namespace quillet::codec
