// A locale as the platform names it: a language code, an optional script
// code and an optional region code.
//
// The codes are kept exactly as given, case included: locale resolution
// (desktop_localizations.h) decides what a code in an unusual case means, so
// the value itself must not tidy it up. That is why this is not a QLocale,
// which would turn "ZH" into Chinese and "iw" into Hebrew on its own.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

namespace quillet {

struct AppLocale {
  QString languageCode;
  QString scriptCode;  // empty: no script
  QString regionCode;  // empty: no region

  // Parses a BCP 47 language tag ("de-DE", "zh-Hant-TW") or a POSIX locale
  // name ("zh_TW.UTF-8"): the first subtag is the language, a following
  // subtag of four letters the script, a following subtag of two letters or
  // three digits the region. Variants, extensions, an encoding and a
  // modifier are dropped.
  static AppLocale fromTag(QStringView tag);

  // The codes of a Qt locale. Qt always knows a script ("Latn" for English,
  // "Hans" or "Hant" for Chinese) and a region, so both are filled in.
  static AppLocale fromQLocale(const QLocale& locale);

  // The Qt locale for formatting and layout direction; Qt fills in a
  // missing script or region with the likeliest one ("zh-Hant" -> Taiwan).
  QLocale toQLocale() const;

  // The BCP 47 form: "zh-Hant-TW", "en", "zh-TW".
  QString toTag() const;

  bool operator==(const AppLocale& other) const = default;
};

}  // namespace quillet
