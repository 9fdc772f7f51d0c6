// JSON text <-> QCborValue, the value form of the realtime database.
//
// The database speaks JSON; the kit hands out QCborValue because it keeps what
// QJsonValue loses: integers stay integers (a clip's timestamp is a 64-bit
// count of milliseconds) and maps keep the order of their keys (QJsonObject
// sorts them). So the kit writes and reads JSON itself.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCborValue>
#include <QString>

namespace quillet::cloud {

// JSON text of the value. Maps are written with their keys in map order,
// integers as integers, doubles in the shortest form that reads back to the
// same number (NaN and infinities, which JSON cannot carry, as null), byte
// arrays as base64url texts, undefined and other CBOR-only values as null.
QByteArray toJson(const QCborValue& value);

// Parses one JSON value (surrounding white space allowed). Numbers without a
// fraction or exponent that fit 64 bits become integers, others doubles;
// arrays become maps keyed "0", "1", ... as the database stores them. Throws
// quillet::FormatError naming the offset of the first fault.
QCborValue parseJson(QByteArrayView text);
// The same for a text nobody else holds, which it writes over as it goes
// (where strings have escapes) and frees before it makes the value, so that
// a large text costs no copy of its own.
QCborValue parseJsonInPlace(QByteArray&& text);

}  // namespace quillet::cloud
