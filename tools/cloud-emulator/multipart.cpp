/*
 * Reads multipart bodies. multipartBoundary pulls the boundary out of a content type, and
 * parseMultipart splits a body on that boundary into parts, each with lower-cased header names and
 * raw bytes. parseMultipart walks the body once with a single cursor and fails with a message at
 * the first spot that breaks the format.
 */
#include "tools/cloud-emulator/multipart.h"

#include <algorithm>
#include <cctype>

namespace emulator {

namespace {

// Only spaces and tabs are trimmed, not other whitespace.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// RFC 7230 3.2.6: a header name is a token.
bool isToken(std::string_view name) {
  static constexpr std::string_view kOther = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || kOther.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// RFC 2046: 1 to 70 characters from a limited set, not ending in a space.
bool isValidBoundary(std::string_view b) {
  // A space may appear inside a boundary but not at its end.
  if (b.empty() || b.size() > 70 || b.back() == ' ') return false;
  static constexpr std::string_view kOther = "'()+_,-./:=? ";
  return std::all_of(b.begin(), b.end(), [](unsigned char c) {
    return std::isalnum(c) || kOther.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

}  // namespace

std::optional<std::string> multipartBoundary(std::string_view contentType) {
  size_t semicolon = contentType.find(';');
  // The media type before the first semicolon is compared in lower case, so "Multipart/Related"
  // passes.
  if (lower(trim(contentType.substr(0, semicolon))).rfind("multipart/", 0) != 0)
    return std::nullopt;
  while (semicolon != std::string_view::npos) {
    std::string_view rest = contentType.substr(semicolon + 1);
    size_t next = rest.find(';');
    std::string_view parameter = trim(rest.substr(0, next));
    size_t equals = parameter.find('=');
    if (equals != std::string_view::npos &&
        lower(trim(parameter.substr(0, equals))) == "boundary") {
      std::string_view value = trim(parameter.substr(equals + 1));
      // A quoted value loses its quotes, so boundary="a b" yields a b.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      if (!isValidBoundary(value)) return std::nullopt;
      return std::string(value);
    }
    // next counts from just after the current semicolon, so the absolute index is semicolon + 1 +
    // next. For "multipart/x; a=1; boundary=z" the index moves from 11 to 16.
    semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
  }
  return std::nullopt;
}

std::optional<std::vector<MultipartPart>> parseMultipart(std::string_view body,
                                                         std::string_view boundary, size_t maxParts,
                                                         std::string* error) {
  const std::string delimiter = "--" + std::string(boundary);
  const std::string separator = "\r\n" + delimiter;
  auto fail = [&](const char* why) {
    *error = why;
    return std::nullopt;
  };

  // The first boundary line opens the body or follows a preamble.
  size_t pos;
  // Without a leading delimiter, the first delimiter must follow a CRLF, which also ends any
  // preamble.
  if (body.substr(0, delimiter.size()) == delimiter) {
    pos = delimiter.size();
  } else {
    size_t found = body.find(separator);
    if (found == std::string_view::npos) return fail("no boundary line in the multipart body");
    pos = found + separator.size();
  }

  std::vector<MultipartPart> parts;
  for (;;) {
    // After a boundary: "--" closes the body; else padding and a line break.
    if (body.substr(pos, 2) == "--") return parts;
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.substr(pos, 2) != "\r\n")
      return fail("a boundary line is not followed by a line break");
    pos += 2;
    // The limit is checked before each part is read, so exactly maxParts parts are allowed. A
    // limit of zero fails at the first part.
    if (parts.size() == maxParts) return fail("too many parts in the multipart body");

    MultipartPart part;
    // Header lines up to an empty line.
    for (;;) {
      size_t end = body.find("\r\n", pos);
      if (end == std::string_view::npos) return fail("a part's headers do not end");
      std::string_view line = body.substr(pos, end - pos);
      pos = end + 2;
      if (line.empty()) break;
      size_t colon = line.find(':');
      std::string_view name = trim(line.substr(0, colon));
      if (colon == std::string_view::npos || !isToken(name))
        return fail("a part header has no valid name");
      // A repeated header name keeps only its last value.
      part.headers[lower(name)] = std::string(trim(line.substr(colon + 1)));
    }
    // The CRLF before the next delimiter belongs to the delimiter, so it is left out of the part's
    // body. A delimiter text that is not preceded by CRLF stays in the body.
    size_t end = body.find(separator, pos);
    if (end == std::string_view::npos) return fail("a part is not closed by a boundary line");
    part.body = std::string(body.substr(pos, end - pos));
    parts.push_back(std::move(part));
    pos = end + separator.size();
  }
}

}  // namespace emulator
