/*
 * Encodes ordered name/value lists as application/x-www-form-urlencoded text and decodes a query
 * back into such a list, keeping the order and any repeated names. Encoding works on UTF-8 bytes;
 * decoding reads "+" as a space before it applies percent escapes.
 */
#include "app/auth/form_encoding.h"

#include <QUrl>

namespace quillet {

QByteArray encodeFormComponent(const QString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray out;
  for (const char byte : text.toUtf8()) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // High nibble, then low nibble: é (UTF-8 bytes C3 A9) becomes "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

QByteArray encodeForm(const FormFields& fields) {
  QByteArray out;
  for (const auto& [name, value] : fields) {
    if (!out.isEmpty()) out += '&';
    out += encodeFormComponent(name) + '=' + encodeFormComponent(value);
  }
  return out;
}

FormFields decodeQuery(const QByteArray& query) {
  auto decode = [](QByteArray piece) {
    // Done before percent decoding, so an escaped "%2B" still yields a literal "+".
    piece.replace('+', ' ');
    return QUrl::fromPercentEncoding(piece);
  };
  FormFields fields;
  for (const QByteArray& pair : query.split('&')) {
    if (pair.isEmpty()) continue;
    // Only the first "=" splits the pair: "a=b=c" gives name "a" and value "b=c".
    const qsizetype equals = pair.indexOf('=');
    if (equals < 0)
      fields.append({decode(pair), QString()});
    else
      fields.append({decode(pair.left(equals)), decode(pair.mid(equals + 1))});
  }
  return fields;
}

qsizetype countOf(const FormFields& fields, const QString& name) {
  return std::count_if(fields.begin(), fields.end(),
                       [&](const auto& field) { return field.first == name; });
}

QString firstValueOf(const FormFields& fields, const QString& name) {
  for (const auto& [key, value] : fields)
    if (key == name) return value;
  // An absent name and an empty value both give an empty string; countOf tells the two apart.
  return {};
}

}  // namespace quillet
