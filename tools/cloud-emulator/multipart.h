// The multipart/related bodies of storage uploads (RFC 2046 5.1, RFC 2387):
// a metadata part and a data part between boundary lines. cpp-httplib parses
// only multipart/form-data, so this parser is our own; it reads outside input
// and is fuzzed (tests/fuzz/fuzz_http_multipart.cpp).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emulator {

struct MultipartPart {
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// The boundary parameter of a "multipart/related" (or any multipart) content
// type, unquoted; nothing when the type is not multipart or has no valid one.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// The parts of `body`; at most `maxParts`. Sets `error` and yields nothing
// for a body that does not follow the format (missing boundary lines, a part
// without its blank line, no closing boundary).
std::optional<std::vector<MultipartPart>> parseMultipart(std::string_view body,
                                                         std::string_view boundary, size_t maxParts,
                                                         std::string* error);

}  // namespace emulator
