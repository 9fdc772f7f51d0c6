#include "app/model/map_reading.h"

#include "core/errors.h"

#include <QCborStreamWriter>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace quillet::map_reading {

namespace {

bool isAbsent(const QCborValue& value) {
  return value.isNull() || value.isUndefined();
}

QString kindName(const QCborValue& value) {
  switch (value.type()) {
    case QCborValue::Integer:
      return QStringLiteral("an integer");
    case QCborValue::Double:
      return QStringLiteral("a real number");
    case QCborValue::String:
      return QStringLiteral("a text");
    case QCborValue::False:
    case QCborValue::True:
      return QStringLiteral("a boolean");
    case QCborValue::ByteArray:
      return QStringLiteral("a byte array");
    case QCborValue::Array:
      return QStringLiteral("a list");
    case QCborValue::Map:
      return QStringLiteral("a map");
    default:
      return value.isTag() || value.isDateTime() || value.isUrl() || value.isRegularExpression() ||
                     value.isUuid()
                 ? QStringLiteral("a tagged value")
                 : QStringLiteral("a simple value");
  }
}

[[noreturn]] void wrongKind(QLatin1StringView key, const QCborValue& value, const char* expected) {
  throw TypeError(QStringLiteral("Invalid value for \"%1\": expected %2 or null, got %3")
                      .arg(key, QLatin1StringView(expected), kindName(value)));
}

// The integer part of `value`, when it has one that fits 64 bits.
std::optional<qint64> truncate(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double whole = std::trunc(value);
  // 2^63 is exactly representable; every double below it and at or above -2^63
  // converts without overflow.
  constexpr double kLimit = 9223372036854775808.0;
  if (whole >= kLimit || whole < -kLimit) return std::nullopt;
  return static_cast<qint64>(whole);
}

int digitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int digit = -1;
  if (u >= u'0' && u <= u'9')
    digit = u - u'0';
  else if (u >= u'a' && u <= u'f')
    digit = 10 + (u - u'a');
  else if (u >= u'A' && u <= u'F')
    digit = 10 + (u - u'A');
  return digit < base ? digit : -1;
}

// The value under `key`; nothing when it is absent; throws when it is present
// but `isKind` rejects it.
std::optional<QCborValue> presentValue(const QCborMap& map, QLatin1StringView key,
                                       bool (QCborValue::*isKind)() const, const char* expected) {
  QCborValue value = map.value(key);
  if (isAbsent(value)) return std::nullopt;
  if (!(value.*isKind)()) wrongKind(key, value, expected);
  return value;
}

// The size of the header of a text's CBOR form (major type 3, definite
// length) that starts with `first`, or -1 for another kind of item.
qint64 textHeaderSize(char first) {
  const auto byte = static_cast<unsigned char>(first);
  const unsigned info = byte & 0x1f;
  if (byte >> 5 != 3 || info > 27) return -1;
  return info < 24 ? 1 : 1 + (qint64(1) << (info - 24));
}

// A text's CBOR form is a header of 1 to 9 bytes (major type 3, definite
// length) and then its UTF-8 bytes: this device takes that form as the
// writer streams it, drops the header and counts, or writes to `out`, the
// rest, so that a large text is never held whole a second time.
class Utf8Sink : public QIODevice {
 public:
  explicit Utf8Sink(char* out) : out_(out), writer_(this) { open(QIODevice::WriteOnly); }
  QCborStreamWriter& writer() { return writer_; }
  qsizetype utf8Bytes() const { return written_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    qint64 used = 0;
    if (header_ < 0 && length > 0) {
      header_ = textHeaderSize(data[0]);
      Q_ASSERT(header_ > 0);
    }
    if (seen_ < header_) used = std::min(length, header_ - seen_);
    seen_ += length;
    const qint64 rest = length - used;
    if (out_ && rest > 0) std::memcpy(out_ + written_, data + used, std::size_t(rest));
    written_ += rest;
    return length;
  }

 private:
  char* out_;
  qint64 header_ = -1;
  qint64 seen_ = 0;
  qsizetype written_ = 0;
  QCborStreamWriter writer_;
};

// Where the writer streams a text's UTF-8 bytes from: a device that notes
// the one write that follows the header. The writer hands over the value's own
// bytes when the value keeps them as UTF-8, and a converted copy otherwise.
class PayloadSink : public QIODevice {
 public:
  PayloadSink() : writer_(this) { open(QIODevice::WriteOnly); }
  QCborStreamWriter& writer() { return writer_; }
  // The bytes when they came in one write whole, else nothing.
  std::optional<QByteArrayView> payload() const {
    if (writes_ != 1 || header_ < 0 || seen_ - header_ != length_) return std::nullopt;
    return QByteArrayView(payload_, length_);
  }
  // Called while the payload is being written, when its source is still alive.
  std::function<void(const char*)> onPayload;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    if (header_ < 0 && length > 0) {
      header_ = textHeaderSize(data[0]);
      if (header_ != length) {
        // Not a text's header written alone: the bytes are not taken.
        writes_ = 2;
        return length;
      }
      length_ = header_ == 1 ? static_cast<unsigned char>(data[0]) & 0x1f : 0;
      for (qint64 i = 1; i < header_; ++i)
        length_ = (length_ << 8) | static_cast<unsigned char>(data[i]);
      seen_ = length;
      return length;
    }
    ++writes_;
    payload_ = data;
    seen_ += length;
    if (onPayload) onPayload(data);
    return length;
  }

 private:
  QCborStreamWriter writer_;
  qint64 header_ = -1;
  qint64 length_ = 0;
  qint64 seen_ = 0;
  int writes_ = 0;
  const char* payload_ = nullptr;
};

}  // namespace

std::optional<QString> textOrNull(const QCborMap& map, QLatin1StringView key) {
  const std::optional<QCborValue> value = presentValue(map, key, &QCborValue::isString, "a text");
  return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<QCborValue> textValueOrNull(const QCborMap& map, QLatin1StringView key) {
  return presentValue(map, key, &QCborValue::isString, "a text");
}

qsizetype utf8Size(const QCborValue& text) {
  Utf8Sink sink(nullptr);
  text.toCbor(sink.writer());
  return sink.utf8Bytes();
}

void writeUtf8(const QCborValue& text, char* out) {
  Utf8Sink sink(out);
  text.toCbor(sink.writer());
}

std::optional<QByteArrayView> utf8InPlace(const QCborValue& text) {
  if (!text.isString()) return std::nullopt;
  // A converted copy lives only during its write; a second encoding started
  // during that write makes another one elsewhere. The value's own bytes come
  // from the same place both times.
  bool sameSource = false;
  PayloadSink outer;
  outer.onPayload = [&](const char* data) {
    PayloadSink inner;
    text.toCbor(inner.writer());
    const std::optional<QByteArrayView> again = inner.payload();
    sameSource = again && again->data() == data;
  };
  text.toCbor(outer.writer());
  const std::optional<QByteArrayView> bytes = outer.payload();
  if (!bytes || !sameSource) return std::nullopt;
  return bytes;
}

std::optional<bool> boolOrNull(const QCborMap& map, QLatin1StringView key) {
  const std::optional<QCborValue> value = presentValue(map, key, &QCborValue::isBool, "a boolean");
  return value ? std::optional<bool>(value->toBool()) : std::nullopt;
}

std::optional<qint64> integerOrNull(const QCborMap& map, QLatin1StringView key) {
  const std::optional<QCborValue> value =
      presentValue(map, key, &QCborValue::isInteger, "an integer");
  return value ? std::optional<qint64>(value->toInteger()) : std::nullopt;
}

std::optional<qint64> numberOrNull(const QCborMap& map, QLatin1StringView key) {
  const QCborValue value = map.value(key);
  if (isAbsent(value)) return std::nullopt;
  if (value.isInteger()) return value.toInteger();
  if (!value.isDouble()) wrongKind(key, value, "a number");
  const std::optional<qint64> whole = truncate(value.toDouble());
  if (!whole)
    throw TypeError(
        QStringLiteral("Invalid value for \"%1\": the real number %2 has no 64-bit integer part")
            .arg(key)
            .arg(value.toDouble()));
  return whole;
}

std::optional<qint64> readInteger(const QCborValue& value) {
  if (value.isInteger()) return value.toInteger();
  if (value.isDouble()) return truncate(value.toDouble());
  if (value.isString()) return parseInteger(value.toString());
  return std::nullopt;
}

std::optional<qint64> parseInteger(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-')) {
    negative = trimmed[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i + 1 < trimmed.size() && trimmed[i] == u'0' &&
      (trimmed[i + 1] == u'x' || trimmed[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= trimmed.size()) return std::nullopt;
  // Accumulate the magnitude, which may be 2^63 for the most negative value.
  constexpr quint64 kMaxMagnitude = quint64(std::numeric_limits<qint64>::max()) + 1;
  quint64 magnitude = 0;
  for (; i < trimmed.size(); ++i) {
    const int digit = digitValue(trimmed[i], base);
    if (digit < 0) return std::nullopt;
    if (magnitude > (kMaxMagnitude - quint64(digit)) / quint64(base)) return std::nullopt;
    magnitude = magnitude * quint64(base) + quint64(digit);
  }
  if (negative)
    return magnitude == kMaxMagnitude ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
  if (magnitude == kMaxMagnitude) return std::nullopt;
  return qint64(magnitude);
}

}  // namespace quillet::map_reading
