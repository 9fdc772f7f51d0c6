/*
 * Writes a QCborValue as compact JSON text by walking it recursively and appending to one QString.
 * Maps are written in their stored key order. Texts get JSON escapes, and non-finite doubles
 * become null. Any other CBOR type goes through Qt's JSON conversion and is then written by the
 * same cases.
 */
#include "app/util/json_text.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace quillet {

namespace {

void writeString(QStringView text, QString& out) {
  static const char16_t kHex[] = u"0123456789abcdef";
  out += u'"';
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"':
        out += u"\\\"";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      case u'\b':
        out += u"\\b";
        break;
      case u'\f':
        out += u"\\f";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        if (c.unicode() < 0x20) {
          out += u"\\u00";
          out += QChar(kHex[c.unicode() >> 4]);
          out += QChar(kHex[c.unicode() & 0xf]);
        } else {
          // Characters from 0x20 up, non-ASCII and lone surrogate halves included, are copied
          // unescaped as UTF-16 units.
          out += c;
        }
    }
  }
  out += u'"';
}

void writeDouble(double value, QString& out) {
  // JSON has no NaN or infinity, so these are written as null.
  if (!std::isfinite(value)) {
    out += u"null";
    return;
  }
  // The fewest digits that read back to the same double: 0.1 is written as 0.1, not as its full
  // binary expansion.
  out += QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void writeCbor(const QCborValue& value, QString& out) {
  switch (value.type()) {
    case QCborValue::Null:
    case QCborValue::Undefined:
      out += u"null";
      return;
    case QCborValue::False:
      out += u"false";
      return;
    case QCborValue::True:
      out += u"true";
      return;
    case QCborValue::Integer:
      out += QString::number(value.toInteger());
      return;
    case QCborValue::Double:
      writeDouble(value.toDouble(), out);
      return;
    case QCborValue::String:
      writeString(value.toString(), out);
      return;
    case QCborValue::Array: {
      out += u'[';
      bool first = true;
      for (const QCborValue& item : value.toArray()) {
        // A comma comes before every element but the first.
        if (!first) out += u',';
        first = false;
        writeCbor(item, out);
      }
      out += u']';
      return;
    }
    case QCborValue::Map: {
      out += u'{';
      bool first = true;
      const QCborMap map = value.toMap();
      for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!first) out += u',';
        first = false;
        const QCborValue key = it.key();
        // Keys that are neither text nor integer are written in diagnostic notation. An integer
        // key 1 and a text key "1" both come out as "1".
        writeString(key.isString()    ? key.toString()
                    : key.isInteger() ? QString::number(key.toInteger())
                                      : key.toDiagnosticNotation(),
                    out);
        out += u':';
        writeCbor(it.value(), out);
      }
      out += u'}';
      return;
    }
    default:
      // Byte arrays, tags and simple values: as Qt's JSON conversion has them.
      writeCbor(QCborValue::fromJsonValue(value.toJsonValue()), out);
  }
}

}  // namespace

QString jsonText(const QCborValue& value) {
  QString out;
  writeCbor(value, out);
  return out;
}

}  // namespace quillet
