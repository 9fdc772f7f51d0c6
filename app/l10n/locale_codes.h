// Canonical forms of language and region codes.
//
// Deprecated codes are replaced by their preferred values from the IANA
// Language Subtag Registry, so that an old code ("iw") and its successor
// ("he") compare equal. Only the codes in our two tables are replaced; any
// other code, case included, stays as it is.
#pragma once

#include <QString>

namespace quillet {

// The preferred value of a deprecated language code ("iw" -> "he"), else
// `code` unchanged. Case-sensitive: "IW" is not in the table.
QString canonicalLanguageCode(const QString& code);

// The preferred value of a deprecated region code ("BU" -> "MM"), else
// `code` unchanged. Case-sensitive.
QString canonicalRegionCode(const QString& code);

}  // namespace quillet
