// Typed reads of the values of a record's map form. The maps come from other
// devices through the cloud, so any value may have any kind; the strict reads
// throw TypeError with a message that names the key, the lenient integer
// reading gives no value instead.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QCborValue>
#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace quillet::map_reading {

// A missing key and an explicit null (or CBOR undefined) read as std::nullopt
// in all of these.

// A text; any other kind throws.
std::optional<QString> textOrNull(const QCborMap& map, QLatin1StringView key);
// The same text as the value itself, for texts that may be large (a clip's
// content): their UTF-8 bytes go straight where they are kept (utf8Size,
// writeUtf8), where a QString would take twice their size and a QByteArray
// one more copy.
std::optional<QCborValue> textValueOrNull(const QCborMap& map, QLatin1StringView key);
// The number of UTF-8 bytes of a text value, and those bytes written to `out`
// (utf8Size(text) bytes). Not for other kinds of value.
qsizetype utf8Size(const QCborValue& text);
void writeUtf8(const QCborValue& text, char* out);
// The UTF-8 bytes of a text value where the value itself keeps them, without
// a copy, or nothing when it keeps them in another form (a value made from a
// QString may hold UTF-16). The view stays valid while the value, or a copy of
// it, lives: a value that others share is never changed in place.
std::optional<QByteArrayView> utf8InPlace(const QCborValue& text);
// A boolean; any other kind throws.
std::optional<bool> boolOrNull(const QCborMap& map, QLatin1StringView key);
// An integer; any other kind, a real number with an integral value included,
// throws.
std::optional<qint64> integerOrNull(const QCborMap& map, QLatin1StringView key);
// An integer, or a real number truncated toward zero; any other kind throws,
// and so does a real number that has no 64-bit integer part (NaN, infinite, or
// out of range), rather than inventing a value for it.
std::optional<qint64> numberOrNull(const QCborMap& map, QLatin1StringView key);

// The lenient integer reading: an integer unchanged; a real number truncated
// toward zero (no value when it is NaN, infinite or out of range); a text
// parsed as a whole integer (optional sign, decimal digits or a 0x-prefixed
// hexadecimal number, white space around it ignored; no value when it does not
// parse or does not fit 64 bits); anything else no value. Never throws.
std::optional<qint64> readInteger(const QCborValue& value);

// The text `text` parsed as readInteger() parses texts.
std::optional<qint64> parseInteger(const QString& text);

}  // namespace quillet::map_reading
