// JSON text of a map or list that keeps the order of its keys.
//
// QJsonObject sorts its keys, but a record's JSON form must list them in the
// order of its map form, so this writes QCbor values directly.
#pragma once

#include <QCborValue>
#include <QString>

namespace quillet {

// Compact JSON (no spaces): maps keep their key order; null and CBOR undefined
// are written as null, integers in decimal, real numbers in their shortest
// exact form (NaN and infinities as null), texts with the escapes \" \\ \b \f
// \n \r \t and \u00xx for other control characters, everything else as it is.
// Byte arrays, tagged and simple values are written as QCborValue::toJsonValue()
// converts them; map keys that are not texts as their decimal or diagnostic form.
QString jsonText(const QCborValue& value);

}  // namespace quillet
