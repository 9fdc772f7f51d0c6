// The multipart/related parser of storage uploads.
#include <gtest/gtest.h>

#include "tools/cloud-emulator/multipart.h"

namespace emulator {
namespace {

// Type and parameter names match in any case, a quoted value keeps its spaces and quote, and
// trailing spaces are trimmed. A missing or empty boundary, a type other than multipart/related,
// or a control byte in the value yields nullopt.
TEST(EmulatorMultipart, BoundaryFromContentType) {
  struct Case {
    const char* contentType;
    std::optional<std::string> boundary;
  };
  const Case cases[] = {
      {"multipart/related; boundary=abc123", "abc123"},
      {"Multipart/Related;charset=x; BOUNDARY=\"a b'c\"", "a b'c"},
      {"multipart/related", std::nullopt},
      {"application/json; boundary=abc", std::nullopt},
      {"multipart/related; boundary=", std::nullopt},
      {"multipart/related; boundary=bad\x01", std::nullopt},
      {"multipart/related; boundary=ends-in-space ", "ends-in-space"},  // trimmed
  };
  for (const Case& c : cases)
    EXPECT_EQ(multipartBoundary(c.contentType), c.boundary) << c.contentType;
}

TEST(EmulatorMultipart, PartsWithHeadersAndBinaryBodies) {
  // The body holds a NUL, a CRLF and a line that looks like a boundary; sizeof minus one drops
  // only the terminator.
  static const char kData[] = "\0\r\n--not-the-boundary\r\n\xff";
  std::string data(kData, sizeof kData - 1);
  // The preamble and epilogue are skipped, spaces after a boundary are allowed, header names are
  // lower-cased, and header values are trimmed.
  std::string body =
      "preamble\r\n--B\r\nContent-Type: application/json\r\n\r\n{\"name\":\"x\"}\r\n"
      "--B  \r\ncontent-type:  image/webp \r\nX-Other: 1\r\n\r\n" +
      data + "\r\n--B--\r\nepilogue";
  std::string error;
  // Four is the most parts allowed; the body has two.
  auto parts = parseMultipart(body, "B", 4, &error);
  ASSERT_TRUE(parts) << error;
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].headers.at("content-type"), "application/json");
  EXPECT_EQ((*parts)[0].body, "{\"name\":\"x\"}");
  EXPECT_EQ((*parts)[1].headers.at("content-type"), "image/webp");
  EXPECT_EQ((*parts)[1].headers.at("x-other"), "1");
  EXPECT_EQ((*parts)[1].body, data);
}

TEST(EmulatorMultipart, MalformedBodiesAreRefused) {
  // Each body is refused under a limit of two parts and comes back with an error message; the last
  // body has three parts.
  const char* bodies[] = {
      "",
      "no boundary here",
      "--B\r\nContent-Type: a\r\n\r\nbody without a closing boundary",
      "--B\r\nContent-Type: a\r\nno blank line before the end",
      "--B\r\n: nameless\r\n\r\nx\r\n--B--",
      "--B\r\n  : blank name\r\n\r\nx\r\n--B--",
      "--B\r\nBad\nName: x\r\n\r\nx\r\n--B--",
      "--Bjunk\r\n\r\nx\r\n--B--",
      "--B\r\n\r\nx\r\n--B",  // the last boundary neither closes nor opens
      "--B\r\n\r\n1\r\n--B\r\n\r\n2\r\n--B\r\n\r\n3\r\n--B--",  // more than the limit
  };
  for (const char* body : bodies) {
    std::string error;
    EXPECT_FALSE(parseMultipart(body, "B", 2, &error)) << body;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace emulator
