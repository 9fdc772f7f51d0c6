/*
 * Reads the host settings file. A small recursive-descent JSON parser builds a tree that keeps
 * only kinds, texts and object members, and parseHostSettings picks three optional texts from it.
 * A syntax error, trailing content, nesting beyond 64 levels or a member of the wrong kind makes
 * the whole result nullopt. Absent or null members leave the defaults of HostSettings.
 * readHostSettingsFile treats a missing file as default settings and refuses read errors or files
 * over 1 MiB.
 */
#include "host/common/host_settings.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace quillet::host {

namespace {

// Just enough JSON for the settings file: a parsed value keeps its kind and,
// for texts and objects, their contents; numbers are checked, not kept.
struct Json {
  // Arrays keep only their kind; their items are parsed and dropped.
  enum class Kind { Null, Bool, Number, Text, Array, Object } kind = Kind::Null;
  std::string text;
  std::map<std::string, Json> members;  // the last of repeated keys wins
};

class Parser {
 public:
  explicit Parser(std::string_view input) : input_(input) {}

  // Succeeds only when exactly one value fills the input, with surrounding whitespace allowed.
  std::optional<Json> document() {
    Json value;
    if (!parseValue(value, 0)) return std::nullopt;
    skipSpace();
    if (at_ != input_.size()) return std::nullopt;
    return value;
  }

 private:
  // Deep nesting is no settings file; the bound keeps the stack small.
  static constexpr int kMaxDepth = 64;

  void skipSpace() {
    while (at_ < input_.size() && (input_[at_] == ' ' || input_[at_] == '\t' ||
                                   input_[at_] == '\n' || input_[at_] == '\r'))
      ++at_;
  }

  // Skips whitespace before looking, so callers need not.
  bool take(char c) {
    skipSpace();
    if (at_ < input_.size() && input_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Matches at the current position without skipping space; parseValue has already skipped it.
  bool literal(std::string_view word) {
    if (input_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool parseValue(Json& value, int depth) {
    // The top value is depth 0, so a value nested inside more than 64 arrays or objects fails.
    if (depth > kMaxDepth) return false;
    skipSpace();
    if (at_ >= input_.size()) return false;
    const char c = input_[at_];
    if (c == '{') return parseObject(value, depth);
    if (c == '[') return parseArray(value, depth);
    if (c == '"') {
      value.kind = Json::Kind::Text;
      return parseString(value.text);
    }
    if (literal("true") || literal("false")) {
      value.kind = Json::Kind::Bool;
      return true;
    }
    if (literal("null")) {
      value.kind = Json::Kind::Null;
      return true;
    }
    // Anything else must be a number; an unquoted word fails in parseNumber.
    value.kind = Json::Kind::Number;
    return parseNumber();
  }

  bool parseObject(Json& value, int depth) {
    value.kind = Json::Kind::Object;
    // Steps over the opening brace, which parseValue only looked at.
    ++at_;
    if (take('}')) return true;
    do {
      skipSpace();
      std::string key;
      if (at_ >= input_.size() || input_[at_] != '"' || !parseString(key) || !take(':'))
        return false;
      Json member;
      if (!parseValue(member, depth + 1)) return false;
      // A repeated key replaces the earlier value.
      value.members[key] = std::move(member);
    } while (take(','));
    return take('}');
  }

  bool parseArray(Json& value, int depth) {
    value.kind = Json::Kind::Array;
    ++at_;
    if (take(']')) return true;
    do {
      Json item;
      if (!parseValue(item, depth + 1)) return false;
    } while (take(','));
    return take(']');
  }

  bool parseNumber() {
    const std::size_t start = at_;
    if (at_ < input_.size() && input_[at_] == '-') ++at_;
    auto digits = [this] {
      const std::size_t from = at_;
      while (at_ < input_.size() && input_[at_] >= '0' && input_[at_] <= '9') ++at_;
      return at_ - from;
    };
    // A leading zero stands alone: "012" stops after the 0 and leaves "12" for the caller, which
    // then fails.
    if (at_ < input_.size() && input_[at_] == '0')
      ++at_;
    else if (digits() == 0)
      return false;
    if (at_ < input_.size() && input_[at_] == '.') {
      ++at_;
      if (digits() == 0) return false;
    }
    if (at_ < input_.size() && (input_[at_] == 'e' || input_[at_] == 'E')) {
      ++at_;
      if (at_ < input_.size() && (input_[at_] == '+' || input_[at_] == '-')) ++at_;
      if (digits() == 0) return false;
    }
    return at_ > start;
  }

  bool hex4(std::uint32_t& unit) {
    // At least four characters must remain; at_ never passes the input size, so the subtraction
    // cannot wrap.
    if (input_.size() - at_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = input_[at_++];
      unit <<= 4;
      if (c >= '0' && c <= '9')
        unit |= std::uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f')
        unit |= std::uint32_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        unit |= std::uint32_t(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // Encodes one code point as 1 to 4 bytes; e.g. U+00E9 becomes 0xC3 0xA9.
  static void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      out += char(0xC0 | (code >> 6));
      out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += char(0xE0 | (code >> 12));
      out += char(0x80 | ((code >> 6) & 0x3F));
      out += char(0x80 | (code & 0x3F));
    } else {
      out += char(0xF0 | (code >> 18));
      out += char(0x80 | ((code >> 12) & 0x3F));
      out += char(0x80 | ((code >> 6) & 0x3F));
      out += char(0x80 | (code & 0x3F));
    }
  }

  // At the opening quote; the text is taken as UTF-8, escapes decoded.
  bool parseString(std::string& out) {
    ++at_;
    while (at_ < input_.size()) {
      const char c = input_[at_++];
      if (c == '"') return true;
      // Raw control characters must be escaped in JSON strings.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        // Other bytes are copied as they are; their UTF-8 is not checked.
        out += c;
        continue;
      }
      if (at_ >= input_.size()) return false;
      const char escape = input_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t unit = 0;
          if (!hex4(unit)) return false;
          if (unit >= 0xD800 && unit < 0xDC00) {
            std::uint32_t low = 0;
            if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          } else if (unit >= 0xDC00 && unit < 0xE000) {
            // A low surrogate without a high one before it is refused.
            return false;
          }
          appendUtf8(out, unit);
          break;
        }
        default:
          return false;
      }
    }
    // The input ended before the closing quote.
    return false;
  }

  std::string_view input_;
  std::size_t at_ = 0;
};

// The member's value when it is a text; true with nothing taken when it is
// absent or null; false when it is of another kind.
bool readText(const Json& object, const char* key, std::string& into) {
  const auto found = object.members.find(key);
  // Absent and null both leave the caller's default in place.
  if (found == object.members.end() || found->second.kind == Json::Kind::Null) return true;
  if (found->second.kind != Json::Kind::Text) return false;
  into = found->second.text;
  return true;
}

// The member object, an empty one when absent or null, null when of another kind.
const Json* readObject(const Json& object, const char* key) {
  // Lets callers read members of an absent object the same way as those of an empty one.
  static const Json empty{Json::Kind::Object, {}, {}};
  const auto found = object.members.find(key);
  if (found == object.members.end() || found->second.kind == Json::Kind::Null) return &empty;
  return found->second.kind == Json::Kind::Object ? &found->second : nullptr;
}

}  // namespace

std::optional<HostSettings> parseHostSettings(std::string_view json) {
  const std::optional<Json> root = Parser(json).document();
  // The top level must be an object; an array or a bare text is refused.
  if (!root || root->kind != Json::Kind::Object) return std::nullopt;
  const Json* google = readObject(*root, "google");
  const Json* firebase = readObject(*root, "firebase");
  if (!google || !firebase) return std::nullopt;
  HostSettings settings;
  if (!readText(*google, "tokenEndpoint", settings.tokenEndpoint) ||
      !readText(*firebase, "identityToolkitUrl", settings.identityToolkitUrl) ||
      !readText(*root, "caCertificates", settings.caCertificates))
    return std::nullopt;
  return settings;
}

std::optional<HostSettings> readHostSettingsFile(const std::filesystem::path& path) {
  std::error_code error;
  // A failed existence check fails the read, but a missing file gives default settings.
  const bool exists = std::filesystem::exists(path, error);
  if (error) return std::nullopt;
  if (!exists) return HostSettings();
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string json;
  char chunk[4096];
  // The final partial chunk sets failbit but still reports its size in gcount, so it is appended
  // before the loop ends.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    json.append(chunk, std::size_t(file.gcount()));
    // Gives up as soon as more than 1 MiB (1048576 bytes) has been read.
    if (json.size() > (1u << 20)) return std::nullopt;
  }
  // bad() tells a read error apart from the end of file that ends the loop.
  if (file.bad()) return std::nullopt;
  return parseHostSettings(json);
}

}  // namespace quillet::host
