// The realtime database's value tree and its rules for keys, paths and values.
//
// Internally the tree holds only objects and leaves (texts, numbers,
// booleans): a written null or empty object removes the node, parents left
// empty disappear, and arrays are stored as objects keyed "0", "1", ... as the
// service does. On the way out an object whose keys are small non-negative
// integers becomes an array again (exportValue), as the service returns it.
// Not thread-safe: Database guards it.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emulator {

using Json = nlohmann::json;
using Path = std::vector<std::string>;

// The service allows 32 levels below the root.
inline constexpr int kMaxDepth = 32;

// Empty when `key` may name a node: 1 to 768 bytes of UTF-8 without
// . $ # [ ] / or control characters; otherwise the reason.
std::string keyError(std::string_view key);

// Splits a URL path ("/users/u1/latest", segments percent-encoded) into keys.
// Empty segments are skipped, so "" and "/" are the root. Sets `error` and
// yields nothing for a bad escape or key.
std::optional<Path> parsePath(std::string_view encodedPath, std::string* error);
// The same for a path that is already plain text (a PATCH key, a control call).
std::optional<Path> parsePlainPath(std::string_view path, std::string* error);
std::string joinPath(const Path& path);  // "/a/b"; "/" for the root

bool isPrefix(const Path& prefix, const Path& path);

// Parses a request body as JSON, refusing more than `maxDepth` levels before
// building them. Sets `error` and yields nothing on failure.
std::optional<Json> parseJsonLimited(std::string_view text, int maxDepth, std::string* error);

// Turns a written value into the stored form (see above). Sets `error` for an
// invalid key; `depth` is the depth of the location written.
std::optional<Json> normalizeValue(const Json& value, int depth, std::string* error);

// The stored form as the service returns it.
Json exportValue(const Json& stored);

// The opaque ETag of a location's exported value.
std::string etagOf(const Json& exported);

class DataTree {
 public:
  // The stored node at `path`, or null when there is none.
  const Json* find(const Path& path) const;
  // Replaces the node at `path` with a normalized value (null removes it).
  void set(const Path& path, Json stored);

  const Json& root() const { return root_; }
  void reset(Json stored = Json::object());

 private:
  Json root_ = Json::object();
};

}  // namespace emulator
