/*
 * Implements the database's rules for keys, paths and values, and the tree that stores them. Paths
 * are split on '/' into keys, percent-decoded for URL paths or taken as they are for plain ones,
 * and each key is checked by keyError. Written JSON is depth-limited while it is parsed;
 * normalizeValue then turns arrays into index-keyed objects and drops nulls. exportValue maps
 * index-keyed objects back to arrays on the way out, and etagOf hashes that exported form.
 * DataTree::set removes any parent a deletion leaves empty, and find treats an empty object as
 * absent.
 */
#include "tools/cloud-emulator/data_tree.h"

#include <map>

#include "tools/cloud-emulator/crypto.h"
#include "tools/cloud-emulator/json_util.h"
#include "tools/cloud-emulator/utf8.h"

namespace emulator {

namespace {

// -1 marks a non-hex character, so the caller can reject the escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // A '%' needs two more characters: for "a%2", i + 2 equals the size and decoding fails.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

template <typename Decode>
std::optional<Path> splitPath(std::string_view text, std::string* error, Decode decode) {
  Path path;
  size_t start = 0;
  // The loop runs while start <= size so the segment after the last '/' is visited. Empty segments
  // from doubled or trailing slashes are skipped, so "/a//b/" gives {"a","b"}.
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view segment = text.substr(start, end - start);
    if (!segment.empty()) {
      std::optional<std::string> key = decode(segment);
      if (!key) {
        *error = "Invalid path: bad percent-encoding in \"" + std::string(segment) + "\"";
        return std::nullopt;
      }
      if (std::string why = keyError(*key); !why.empty()) {
        *error = "Invalid path: " + why;
        return std::nullopt;
      }
      path.push_back(std::move(*key));
    }
    start = end + 1;
  }
  // Depth is checked once every key has been accepted: a path of 33 valid keys is still refused.
  if (path.size() > static_cast<size_t>(kMaxDepth)) {
    *error = "Invalid path: more than 32 levels";
    return std::nullopt;
  }
  return path;
}

// "0", "1", ... without leading zeros, small enough to index an array.
std::optional<size_t> arrayIndex(const std::string& key) {
  // At most 9 digits keeps the value below 10^9, so it can't overflow; "0" is an index, but "01"
  // and "" are not.
  if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  size_t value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value;
}

}  // namespace

std::string keyError(std::string_view key) {
  if (key.empty()) return "keys must not be empty";
  if (key.size() > 768) return "key longer than 768 bytes";
  if (!isValidUtf8(key)) return "key is not UTF-8";
  // Bytes are read unsigned, so UTF-8 bytes of 0x80 and above pass; only ASCII controls, DEL and
  // the six reserved characters fail.
  for (unsigned char c : key) {
    if (c < 0x20 || c == 0x7f)
      return "key \"" + std::string(key) + "\" contains a control character";
    if (c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
      return "key \"" + std::string(key) + "\" contains one of . $ # [ ] /";
  }
  return {};
}

std::optional<Path> parsePath(std::string_view encodedPath, std::string* error) {
  return splitPath(encodedPath, error, percentDecode);
}

std::optional<Path> parsePlainPath(std::string_view path, std::string* error) {
  // This decoder never fails, so only keyError and the depth limit can reject a plain path.
  return splitPath(path, error, [](std::string_view s) { return std::optional(std::string(s)); });
}

std::string joinPath(const Path& path) {
  if (path.empty()) return "/";
  std::string out;
  for (const auto& key : path) out += "/" + key;
  return out;
}

bool isPrefix(const Path& prefix, const Path& path) {
  if (prefix.size() > path.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (prefix[i] != path[i]) return false;
  return true;
}

std::optional<Json> parseJsonLimited(std::string_view text, int maxDepth, std::string* error) {
  struct TooDeep {};
  try {
    // The callback receives each parse event with the current nesting depth. Throwing the local
    // TooDeep stops the parser before deeper levels are built and gets its own message, apart from
    // syntax errors.
    Json value =
        Json::parse(text.begin(), text.end(), [maxDepth](int depth, Json::parse_event_t, Json&) {
          if (depth > maxDepth) throw TooDeep{};
          return true;
        });
    return value;
  } catch (const TooDeep&) {
    *error = "Data nested too deeply: more than 32 levels below the root";
  } catch (const Json::exception&) {
    *error = "Invalid data; couldn't parse JSON object, array, or value.";
  }
  return std::nullopt;
}

std::optional<Json> normalizeValue(const Json& value, int depth, std::string* error) {
  // nlohmann counts binary as primitive, so binary is checked here; every other leaf passes as it
  // is.
  if (value.is_null() || value.is_primitive()) {
    if (value.is_binary()) {
      *error = "Invalid data: binary values are not JSON";
      return std::nullopt;
    }
    return value;
  }
  // Only containers count. A container at depth 32 is refused, because its children would sit at
  // 33: writing {"a":{"b":1}} at depth 31 fails on "a".
  if (depth >= kMaxDepth) {
    *error = "Data nested too deeply: more than 32 levels below the root";
    return std::nullopt;
  }
  Json out = Json::object();
  auto add = [&](const std::string& key, const Json& child) {
    std::optional<Json> normal = normalizeValue(child, depth + 1, error);
    if (!normal) return false;
    // A null child is dropped, and so is one that normalizes to null, such as an empty or all-null
    // container: [1,null,3] is stored as {"0":1,"2":3}.
    if (!normal->is_null()) out[key] = std::move(*normal);
    return true;
  };
  if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i)
      if (!add(std::to_string(i), value[i])) return std::nullopt;
  } else {
    for (const auto& [key, child] : value.items()) {
      if (std::string why = keyError(key); !why.empty()) {
        *error = "Invalid data: " + why;
        return std::nullopt;
      }
      if (!add(key, child)) return std::nullopt;
    }
  }
  // A container left with no children becomes null, which tells set to remove the node.
  return out.empty() ? Json() : out;
}

Json exportValue(const Json& stored) {
  if (!stored.is_object()) return stored;
  // An object becomes an array when every key is an index and more than half
  // of the places up to the largest index are filled.
  size_t largest = 0;
  bool indices = !stored.empty();
  for (const auto& [key, child] : stored.items()) {
    std::optional<size_t> index = arrayIndex(key);
    if (!index) {
      indices = false;
      break;
    }
    largest = std::max(largest, *index);
  }
  // Requires more than half of the places 0..largest to be filled: {"0","1","3"} gives 6 > 4, an
  // array with null at 2; {"0","5"} gives 4 > 6, which is false, so it stays an object.
  if (indices && stored.size() * 2 > largest + 1) {
    Json array = Json::array();
    for (size_t i = 0; i <= largest; ++i) {
      auto it = stored.find(std::to_string(i));
      array.push_back(it == stored.end() ? Json() : exportValue(*it));
    }
    return array;
  }
  Json out = Json::object();
  for (const auto& [key, child] : stored.items()) out[key] = exportValue(child);
  return out;
}

std::string etagOf(const Json& exported) {
  // The ETag is Base64 of the SHA-1 of the dumped exported JSON, so equal values get equal tags
  // only while dumpJson writes them identically.
  return base64Encode(sha1(dumpJson(exported)));
}

const Json* DataTree::find(const Path& path) const {
  const Json* node = &root_;
  for (const auto& key : path) {
    if (!node->is_object()) return nullptr;
    auto it = node->find(key);
    if (it == node->end()) return nullptr;
    node = &*it;
  }
  // Missing keys and paths that pass through a leaf yield null; so does an empty object, as the
  // root is when nothing is stored.
  return node->is_object() && node->empty() ? nullptr : node;
}

void DataTree::set(const Path& path, Json stored) {
  if (path.empty()) {
    // The root may hold a primitive, as at any other location.
    root_ = stored.is_null() ? Json::object() : std::move(stored);
    return;
  }
  if (stored.is_null()) {
    // Remove the node, then every parent that it leaves empty.
    std::vector<Json*> chain{&root_};
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      Json* node = chain.back();
      if (!node->is_object()) return;
      auto it = node->find(path[i]);
      if (it == node->end()) return;
      chain.push_back(&*it);
    }
    if (!chain.back()->is_object()) return;
    chain.back()->erase(path.back());
    // Removing c from {"a":{"b":{"c":1}}} first erases "b" from a, then "a" from the root. The
    // loop stops at index 0, so the root stays an empty object.
    for (size_t i = chain.size() - 1; i > 0 && chain[i]->empty(); --i)
      chain[i - 1]->erase(path[i - 1]);
    return;
  }
  Json* node = &root_;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    // Writing through a leaf replaces it with an object: writing 5 at /a/b when /a holds "x"
    // leaves /a as {"b":5}. Missing keys are created as null by operator[] and then become
    // objects.
    if (!node->is_object()) *node = Json::object();
    node = &(*node)[path[i]];
  }
  if (!node->is_object()) *node = Json::object();
  (*node)[path.back()] = std::move(stored);
}

void DataTree::reset(Json stored) {
  // As in set at the root, null becomes an empty object, so root_ is never null.
  root_ = stored.is_null() ? Json::object() : std::move(stored);
}

}  // namespace emulator
