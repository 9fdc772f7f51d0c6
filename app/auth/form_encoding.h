// The form encoding of the sign-in (application/x-www-form-urlencoded): the
// query of the authorization address, the token request's body, and the
// query of the browser's redirect.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace quillet {

// Names and values in their order; a name may occur more than once.
using FormFields = QList<QPair<QString, QString>>;

// The UTF-8 bytes of `text` with letters, digits, "-", ".", "_" and "~" kept,
// a space as "+" and every other byte as "%" and two upper-case hex digits.
QByteArray encodeFormComponent(const QString& text);

// name=value pairs joined with "&", each side encoded as above; an empty
// list gives an empty text.
QByteArray encodeForm(const FormFields& fields);

// The pairs of a query (the part after "?", without it): split at "&", each
// at its first "=" (a pair without one has the empty value), "+" read as a
// space, percent escapes decoded as UTF-8. Empty pieces are skipped.
FormFields decodeQuery(const QByteArray& query);

// How many times `name` occurs in `fields`, and its first value.
qsizetype countOf(const FormFields& fields, const QString& name);
QString firstValueOf(const FormFields& fields, const QString& name);

}  // namespace quillet
