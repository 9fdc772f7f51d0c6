// Method calls and the three kinds of reply.
#include "engine/codec/method_codec.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/codec/hex_bytes.h"

namespace quillet::codec {
namespace {

using test::hex;

TEST(MethodCodecTest, CallIsNameThenArgumentAlignedFromTheMessageStart) {
  // "m" takes three bytes, so the double's padding ends at offset 8.
  const MethodCall call{"m", Value(0.5)};
  const Bytes bytes = encodeMethodCall(call);
  EXPECT_EQ(bytes, hex({7, 1, 'm', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
  const MethodCall decoded = decodeMethodCall(bytes);
  EXPECT_EQ(decoded.method, "m");
  EXPECT_EQ(decoded.arguments, Value(0.5));

  const MethodCall noArguments = decodeMethodCall(encodeMethodCall({"readImage", Value()}));
  EXPECT_EQ(noArguments.method, "readImage");
  EXPECT_TRUE(noArguments.arguments.isNull());
}

TEST(MethodCodecTest, RefusesMalformedCalls) {
  const Bytes cases[] = {
      {},                       // empty
      hex({7, 1, 'm'}),         // no argument value
      hex({3, 1, 0, 0, 0, 0}),  // the name is not a string
      hex({0, 0}),              // null name
      hex({7, 1, 'm', 0, 0}),   // trailing byte
      hex({7, 4, 'm'}),         // name cut short
  };
  for (const Bytes& bytes : cases) EXPECT_THROW(decodeMethodCall(bytes), DecodeError);
}

TEST(MethodCodecTest, EncodesTheThreeKindsOfReply) {
  EXPECT_EQ(encodeSuccessReply(Value()), hex({0, 0}));
  // The double in a success reply is aligned counting the envelope byte.
  EXPECT_EQ(encodeSuccessReply(Value(1.5)),
            hex({0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
  EXPECT_EQ(encodeErrorReply("copy_sound_failed", std::nullopt, Value()),
            hex({1,   7,   17,  'c', 'o', 'p', 'y', '_', 's', 'o', 'u',
                 'n', 'd', '_', 'f', 'a', 'i', 'l', 'e', 'd', 0,   0}));
  EXPECT_EQ(encodeErrorReply("c", std::string("m"), Value(true)),
            hex({1, 7, 1, 'c', 7, 1, 'm', 1}));
  EXPECT_TRUE(encodeNotImplementedReply().empty());
}

TEST(MethodCodecTest, DecodesTheThreeKindsOfReply) {
  const MethodReply replies[] = {
      MethodReply::success(),
      MethodReply::success(Value(Bytes{1, 2, 3})),
      MethodReply::error("Clipboard error", std::string("Unable to open clipboard")),
      MethodReply::error("copy_sound_failed"),
      MethodReply::error("e", std::string(""), Value(Map{{Value("k"), Value(2.5)}})),
      MethodReply::notImplemented(),
  };
  for (const MethodReply& reply : replies) {
    const MethodReply decoded = decodeReply(encodeReply(reply));
    EXPECT_EQ(decoded, reply);
  }
  EXPECT_EQ(decodeReply(Bytes{}).kind, MethodReply::Kind::NotImplemented);
  // An empty message text and a null one stay apart.
  EXPECT_EQ(decodeReply(encodeErrorReply("e", std::string(""), Value())).errorMessage,
            std::optional<std::string>(""));
  EXPECT_EQ(decodeReply(encodeErrorReply("e", std::nullopt, Value())).errorMessage, std::nullopt);
}

TEST(MethodCodecTest, RefusesMalformedReplies) {
  const Bytes cases[] = {
      hex({0}),                       // success without a value
      hex({0, 0, 0}),                 // trailing byte
      hex({2, 0}),                    // unknown envelope
      hex({1, 7, 1, 'c', 0}),         // error without details
      hex({1, 3, 1, 0, 0, 0, 0, 0}),  // code not a string
      hex({1, 7, 1, 'c', 1, 0}),      // message neither string nor null
      hex({1, 7, 1, 'c', 0, 0, 0}),   // a fourth value
  };
  for (const Bytes& bytes : cases) EXPECT_THROW(decodeReply(bytes), DecodeError);
}

// Clipboard images travel as one large byte array: the reply is built in
// the array's own buffer and the caller gets that buffer back, with the same
// bytes as the copying path.
TEST(MethodCodecTest, ByteArrayRepliesKeepTheirBuffer) {
  for (const std::size_t size : {0, 1, 253, 254, 65535, 65536, 300000}) {
    Bytes array(size);
    for (std::size_t i = 0; i < size; ++i) array[i] = std::uint8_t(i * 7);
    const Bytes copied = encodeSuccessReply(Value(array));
    array.reserve(size + 8);  // room for the head, as the host's reads leave
    const std::uint8_t* buffer = array.data();
    Bytes moved = encodeSuccessReply(Value(std::move(array)));
    EXPECT_EQ(moved, copied) << size;
    EXPECT_EQ(moved.data(), buffer) << size;

    // Found where it lies, without a byte moved: the head before it is the
    // envelope, the type byte and the size field.
    const std::optional<ByteSpan> span = findSuccessByteArray(moved);
    ASSERT_TRUE(span) << size;
    EXPECT_EQ(span->offset, 2 + (size < 254 ? 1 : size <= 0xFFFF ? 3 : 5)) << size;
    EXPECT_EQ(span->size, size);
    EXPECT_TRUE(std::equal(moved.begin() + std::ptrdiff_t(span->offset), moved.end(),
                           copied.begin() + std::ptrdiff_t(span->offset)))
        << size;
    EXPECT_EQ(moved.data(), buffer) << size;

    const MethodReply reply = decodeReply(std::move(moved));
    EXPECT_EQ(reply, decodeReply(copied)) << size;
    const Bytes* result = reply.result.getIf<Bytes>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->data(), buffer) << size;

    // A whole reply encoded ahead (on the thread that read the value) takes
    // the same path.
    Bytes again = *result;
    again.reserve(size + 8);
    const std::uint8_t* againBuffer = again.data();
    const Bytes encoded = encodeReply(MethodReply::success(Value(std::move(again))));
    EXPECT_EQ(encoded, copied) << size;
    EXPECT_EQ(encoded.data(), againBuffer) << size;
  }
  // Any other reply holds no array to find.
  const Bytes others[] = {
      encodeSuccessReply(Value()),
      encodeSuccessReply(Value(List{Value(Bytes{1})})),
      encodeErrorReply("e", std::nullopt, Value(Bytes{1})),
      encodeNotImplementedReply(),
  };
  for (const Bytes& bytes : others) EXPECT_FALSE(findSuccessByteArray(bytes));
  // Every kind of reply encoded ahead is the reply encoded as usual.
  for (const MethodReply& reply : {MethodReply::success(Value(1.5)), MethodReply::notImplemented(),
                                   MethodReply::error("c", std::string("m"), Value(true))}) {
    MethodReply copy = reply;
    EXPECT_EQ(encodeReply(std::move(copy)), encodeReply(reply));
  }
  // The rvalue path refuses what the other refuses.
  const Bytes malformed[] = {
      hex({0, 8, 3, 1, 2}),             // cut short
      hex({0, 8, 1, 5, 9}),             // trailing byte
      hex({0, 8, 254, 3, 0, 1, 2, 3}),  // over-long size
      hex({0, 8}),                      // no size
  };
  for (Bytes bytes : malformed) {
    EXPECT_FALSE(findSuccessByteArray(bytes));
    EXPECT_THROW(decodeReply(std::move(bytes)), DecodeError);
  }
}

}  // namespace
}  // namespace quillet::codec
