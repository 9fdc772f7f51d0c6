#include "cloud/json.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace quillet::cloud {
namespace {

// ---- writing -------------------------------------------------------------

void writeString(QByteArray& out, QByteArrayView utf8) {
  static const char hex[] = "0123456789abcdef";
  out.append('"');
  qsizetype plainFrom = 0;
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(utf8.sliced(plainFrom, i - plainFrom));
    plainFrom = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      default:
        out.append("\\u00");
        out.append(hex[c >> 4]);
        out.append(hex[c & 15]);
    }
  }
  out.append(utf8.sliced(plainFrom));
  out.append('"');
}

void writeDouble(QByteArray& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr - buffer);
}

void writeValue(QByteArray& out, const QCborValue& value, int depth) {
  if (depth > 1000) throw quillet::FormatError(QStringLiteral("JSON value nested too deeply"));
  switch (value.type()) {
    case QCborValue::Integer:
      out.append(QByteArray::number(value.toInteger()));
      break;
    case QCborValue::Double:
      writeDouble(out, value.toDouble());
      break;
    case QCborValue::True:
      out.append("true");
      break;
    case QCborValue::False:
      out.append("false");
      break;
    case QCborValue::String:
      writeString(out, value.toString().toUtf8());
      break;
    case QCborValue::ByteArray:
      writeString(out, value.toByteArray().toBase64(QByteArray::Base64UrlEncoding |
                                                    QByteArray::OmitTrailingEquals));
      break;
    case QCborValue::Map: {
      out.append('{');
      bool first = true;
      const QCborMap map = value.toMap();
      for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!first) out.append(',');
        first = false;
        const QCborValue key = it.key();
        writeString(out,
                    (key.isString() ? key.toString() : QString::fromUtf8(toJson(key))).toUtf8());
        out.append(':');
        writeValue(out, it.value(), depth + 1);
      }
      out.append('}');
      break;
    }
    case QCborValue::Array: {
      out.append('[');
      const QCborArray array = value.toArray();
      for (qsizetype i = 0; i < array.size(); ++i) {
        if (i) out.append(',');
        writeValue(out, array.at(i), depth + 1);
      }
      out.append(']');
      break;
    }
    default:  // null, undefined, tags, simple types, dates...
      if (value.isTag()) {
        writeValue(out, value.taggedValue(), depth + 1);
      } else {
        out.append("null");
      }
  }
}

// ---- parsing ---------------------------------------------------------------
//
// The parser writes CBOR as it goes and lets Qt decode the result: building a
// QCborMap key by key costs a lookup per key (quadratic for a node with
// thousands of children), decoding CBOR appends. Decoding one stream of many
// nested maps grows faster than their number, though (10,000 clip maps take
// ten times as long as the same maps decoded one by one), so a text with many
// of them is decoded container by container: each container's CBOR holds a
// null where a nested one goes, and the nested value is put in its place
// after the decode, through an iterator, without a lookup.
//
// A text with few containers is decoded whole, after the text has been let go
// of (parseJsonInPlace), which keeps a large clip's peak at two copies.
constexpr qsizetype kContainersDecodedWhole = 64;

// The number of objects and arrays in a JSON text, up to `limit`, counting
// only brackets outside strings. A malformed text gives some count; the
// parser then finds the fault either way.
qsizetype countContainers(QByteArrayView text, qsizetype limit) {
  const char* p = text.data();
  const char* const end = p + text.size();
  qsizetype count = 0;
  while (p != end && count < limit) {
    const char c = *p++;
    if (c == '{' || c == '[') {
      ++count;
    } else if (c == '"') {
      // To the closing quote: one not preceded by an odd run of backslashes.
      for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)));
        if (quote == nullptr) return count;
        const char* back = quote;
        while (back != p && back[-1] == '\\') --back;
        p = quote + 1;
        if ((quote - back) % 2 == 0) break;
      }
    }
  }
  return count;
}

QCborValue decodeCbor(const QByteArray& cbor);

class Parser {
 public:
  Parser(QByteArrayView text, QCborStreamWriter* out)
      : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()), out_(out) {}
  // A text the parser may write over: strings with escapes are decoded in
  // place instead of into a copy.
  Parser(QByteArray& text, QCborStreamWriter* out)
      : Parser(QByteArrayView(text.data(), text.size()), out) {
    writable_ = true;
  }

  void parseDocument() {
    skipSpace();
    parseValue(0);
    skipSpace();
    if (p_ != end_) fail("unexpected text after the value");
  }

  // The document decoded container by container (see above).
  QCborValue parseDocumentByContainer() {
    skipSpace();
    QCborValue value;
    if (p_ != end_ && (*p_ == '{' || *p_ == '[')) {
      value = parseContainerAlone(0);
    } else {
      QByteArray cbor;
      QCborStreamWriter writer(&cbor);
      out_ = &writer;
      parseValue(0);
      value = decodeCbor(cbor);
    }
    skipSpace();
    if (p_ != end_) fail("unexpected text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw quillet::FormatError(QStringLiteral("Malformed JSON at offset %1: %2")
                                   .arg(p_ - begin_)
                                   .arg(QLatin1String(what)));
  }

  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool consume(const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  void parseValue(int depth) {
    if (depth > 512) fail("nested too deeply");
    if (p_ == end_) fail("a value is missing");
    switch (*p_) {
      case '{':
        parseObject(depth);
        return;
      case '[':
        parseArray(depth);
        return;
      case '"':
        appendText(parseString());
        return;
      case 't':
        if (!consume("true")) fail("unknown word");
        out_->append(true);
        return;
      case 'f':
        if (!consume("false")) fail("unknown word");
        out_->append(false);
        return;
      case 'n':
        if (!consume("null")) fail("unknown word");
        out_->append(nullptr);
        return;
      default:
        parseNumber();
    }
  }

  // A member's key and its colon, with the white space around them.
  void parseKey() {
    skipSpace();
    if (p_ == end_ || *p_ != '"') fail("a key is missing");
    appendText(parseString());
    skipSpace();
    if (p_ == end_ || *p_ != ':') fail("':' is missing");
    ++p_;
    skipSpace();
  }

  void parseObject(int depth) {
    ++p_;
    out_->startMap();
    skipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out_->endMap();
      return;
    }
    for (;;) {
      parseKey();
      parseValue(depth + 1);
      skipSpace();
      if (p_ == end_) fail("the object is not closed");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') fail("',' or '}' is missing");
      ++p_;
      out_->endMap();
      return;
    }
  }

  // An object or array (at p_) with its own CBOR, decoded alone; a nested
  // container is read the same way and put in after the decode. Reads and
  // fails as parseObject() and parseArray() do.
  QCborValue parseContainerAlone(int depth) {
    if (depth > 512) fail("nested too deeply");
    const bool array = *p_ == '[';
    const char close = array ? ']' : '}';
    QByteArray cbor;
    QCborStreamWriter writer(&cbor);
    QCborStreamWriter* const outer = std::exchange(out_, &writer);
    std::vector<std::pair<qsizetype, QCborValue>> nested;  // by entry index
    ++p_;
    writer.startMap();
    skipSpace();
    if (p_ != end_ && *p_ == close) {
      ++p_;
    } else {
      for (qsizetype index = 0;; ++index) {
        if (array) {
          writer.append(QLatin1StringView(QByteArray::number(index)));
          skipSpace();
        } else {
          parseKey();
        }
        if (p_ != end_ && (*p_ == '{' || *p_ == '[')) {
          if (depth + 1 > 512) fail("nested too deeply");
          writer.append(nullptr);
          nested.emplace_back(index, parseContainerAlone(depth + 1));
        } else {
          parseValue(depth + 1);
        }
        skipSpace();
        if (p_ == end_) fail(array ? "the array is not closed" : "the object is not closed");
        if (*p_ == ',') {
          ++p_;
          continue;
        }
        if (*p_ != close) fail(array ? "',' or ']' is missing" : "',' or '}' is missing");
        ++p_;
        break;
      }
    }
    writer.endMap();
    out_ = outer;
    QCborValue value = decodeCbor(cbor);
    if (nested.empty()) return value;
    QCborMap map = value.toMap();
    value = QCborValue();  // the map alone holds its entries: no copy below
    auto entry = map.begin();
    qsizetype at = 0;
    for (auto& [index, child] : nested) {
      entry += index - at;
      at = index;
      entry.value() = std::move(child);
    }
    return map;
  }

  // The database has no arrays: it stores them as maps keyed by the index.
  void parseArray(int depth) {
    ++p_;
    out_->startMap();
    skipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      out_->endMap();
      return;
    }
    for (qint64 index = 0;; ++index) {
      out_->append(QLatin1StringView(QByteArray::number(index)));
      skipSpace();
      parseValue(depth + 1);
      skipSpace();
      if (p_ == end_) fail("the array is not closed");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') fail("',' or ']' is missing");
      ++p_;
      out_->endMap();
      return;
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  unsigned readHex4() {
    if (end_ - p_ < 4) fail("a \\u escape is cut short");
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexDigit(p_[i]);
      if (digit < 0) fail("a \\u escape has a wrong digit");
      code = code * 16 + static_cast<unsigned>(digit);
    }
    p_ += 4;
    return code;
  }

  void appendUtf8(unsigned code) {
    if (code < 0x80) {
      put(static_cast<char>(code));
    } else if (code < 0x800) {
      put(static_cast<char>(0xC0 | (code >> 6)));
      put(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      put(static_cast<char>(0xE0 | (code >> 12)));
      put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      put(static_cast<char>(0xF0 | (code >> 18)));
      put(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  void appendText(QByteArrayView utf8) { out_->appendTextString(utf8.data(), utf8.size()); }

  // The decoded bytes of a string with escapes go over the input, behind the
  // read position (an escape is never shorter than what it stands for), or,
  // when the input may not be written, into scratch_.
  void put(char c) {
    if (writable_)
      *write_++ = c;
    else
      scratch_.append(c);
  }
  void putRun(const char* from, qsizetype size) {
    if (!writable_) {
      scratch_.append(from, size);
      return;
    }
    if (write_ != from) std::memmove(write_, from, static_cast<std::size_t>(size));
    write_ += size;
  }

  // Reads a string and gives its UTF-8 bytes: the input itself when the
  // string has no escape, else its decoded form (put()). Valid until the next
  // string is read.
  QByteArrayView parseString() {
    ++p_;
    const char* start = p_;
    bool escaped = false;
    for (;;) {
      const char* plain = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20)
        ++p_;
      if (escaped) putRun(plain, p_ - plain);
      if (p_ == end_) fail("the string is not closed");
      if (*p_ == '"') {
        ++p_;
        if (!escaped) return QByteArrayView(start, p_ - 1 - start);
        if (writable_) return QByteArrayView(start, write_ - start);
        return scratch_;
      }
      if (!escaped) {
        // What came before the first escape is in place already.
        escaped = true;
        write_ = const_cast<char*>(p_);
        scratch_.clear();
        if (!writable_) scratch_.append(start, p_ - start);
      }
      if (*p_ != '\\') fail("a control character in a string");
      ++p_;
      if (p_ == end_) fail("the string is not closed");
      const char escape = *p_++;
      switch (escape) {
        case '"':
          put('"');
          break;
        case '\\':
          put('\\');
          break;
        case '/':
          put('/');
          break;
        case 'b':
          put('\b');
          break;
        case 'f':
          put('\f');
          break;
        case 'n':
          put('\n');
          break;
        case 'r':
          put('\r');
          break;
        case 't':
          put('\t');
          break;
        case 'u': {
          unsigned code = readHex4();
          if (code >= 0xD800 && code < 0xDC00) {
            // A high surrogate needs its low half; a lone one becomes U+FFFD.
            if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
              const char* back = p_;
              p_ += 2;
              const unsigned low = readHex4();
              if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
              } else {
                p_ = back;
                code = 0xFFFD;
              }
            } else {
              code = 0xFFFD;
            }
          } else if (code >= 0xDC00 && code < 0xE000) {
            code = 0xFFFD;
          }
          appendUtf8(code);
          break;
        }
        default:
          fail("an unknown escape in a string");
      }
    }
  }

  void parseNumber() {
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    const char* digits = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    if (p_ == digits) fail("not a value");
    if (p_ - digits > 1 && *digits == '0') fail("a number with a leading zero");
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
      integral = false;
      ++p_;
      const char* fraction = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      if (p_ == fraction) fail("a number without digits after '.'");
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      const char* exponent = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      if (p_ == exponent) fail("a number without exponent digits");
    }
    if (integral) {
      qint64 value = 0;
      const auto result = std::from_chars(start, p_, value);
      if (result.ec == std::errc() && result.ptr == p_) {
        out_->append(value);
        return;
      }
      // Too large for 64 bits: falls through to a double, as JSON readers do.
    }
    double value = 0;
    const auto result = std::from_chars(start, p_, value);
    if (result.ptr != p_ ||
        (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
      fail("not a number");
    out_->append(value);
  }

  const char* p_;
  const char* begin_;
  const char* end_;
  QCborStreamWriter* out_;  // where the container being read is written
  bool writable_ = false;
  char* write_ = nullptr;  // where put() writes over a writable input
  QByteArray scratch_;
};

QCborValue decodeCbor(const QByteArray& cbor) {
  QCborParserError error;
  QCborValue value = QCborValue::fromCbor(cbor, &error);
  if (error.error != QCborError::NoError)
    throw quillet::FormatError(QStringLiteral("Malformed JSON: %1").arg(error.errorString()));
  return value;
}

}  // namespace

QByteArray toJson(const QCborValue& value) {
  QByteArray out;
  writeValue(out, value, 0);
  return out;
}

QCborValue parseJson(QByteArrayView text) {
  if (countContainers(text, kContainersDecodedWhole + 1) > kContainersDecodedWhole)
    return Parser(text, nullptr).parseDocumentByContainer();
  QByteArray cbor;
  cbor.reserve(text.size());
  {
    QCborStreamWriter writer(&cbor);
    Parser(text, &writer).parseDocument();
  }
  return decodeCbor(cbor);
}

QCborValue parseJsonInPlace(QByteArray&& text) {
  // Shared with somebody else, the text may not be written over.
  if (!text.isDetached()) return parseJson(QByteArrayView(text));
  if (countContainers(text, kContainersDecodedWhole + 1) > kContainersDecodedWhole) {
    QCborValue value = Parser(text, nullptr).parseDocumentByContainer();
    text = QByteArray();
    return value;
  }
  QByteArray cbor;
  cbor.reserve(text.size());
  {
    QCborStreamWriter writer(&cbor);
    Parser(text, &writer).parseDocument();
  }
  // The text goes before the value is made, so that a large one is held
  // twice at most (text and CBOR, then CBOR and value).
  text = QByteArray();
  return decodeCbor(cbor);
}

}  // namespace quillet::cloud
