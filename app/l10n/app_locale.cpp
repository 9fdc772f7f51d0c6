/*
 * Parses a language tag or POSIX locale name into its language, script and region codes, keeping
 * their case. It also converts between those codes and a Qt locale, and writes them back as a
 * hyphen-joined tag.
 */
#include "app/l10n/app_locale.h"

#include <algorithm>

#include <QStringList>

namespace quillet {

namespace {

// Only ASCII letters count, so a non-ASCII subtag is never taken as a script or region.
bool allLetters(QStringView text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

bool allDigits(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

AppLocale AppLocale::fromTag(QStringView tag) {
  // A POSIX name carries its encoding after '.' and a modifier after '@'.
  QString name = tag.toString();
  for (const QChar stop : {u'.', u'@'}) {
    const qsizetype at = name.indexOf(stop);
    if (at >= 0) name.truncate(at);
  }
  // split keeps empty parts, so subtags[0] exists even for an empty tag and gives an empty
  // language.
  const QStringList subtags = name.replace(u'_', u'-').split(u'-');
  AppLocale locale;
  locale.languageCode = subtags[0];
  qsizetype next = 1;
  // A script is looked for only directly after the language: "zh_Hant_TW" gives script "Hant" and
  // moves next to 2.
  if (next < subtags.size() && subtags[next].size() == 4 && allLetters(subtags[next])) {
    locale.scriptCode = subtags[next++];
  }
  if (next < subtags.size()) {
    const QString& region = subtags[next];
    // Only the subtag right after the language or script can be the region, so "es-419" keeps
    // "419" while "de-1996" gets none.
    if ((region.size() == 2 && allLetters(region)) || (region.size() == 3 && allDigits(region))) {
      locale.regionCode = region;
    }
  }
  return locale;
}

AppLocale AppLocale::fromQLocale(const QLocale& locale) {
  return {QLocale::languageToCode(locale.language()), QLocale::scriptToCode(locale.script()),
          QLocale::territoryToCode(locale.territory())};
}

QLocale AppLocale::toQLocale() const {
  return QLocale(QLocale::codeToLanguage(languageCode), QLocale::codeToScript(scriptCode),
                 QLocale::codeToTerritory(regionCode));
}

QString AppLocale::toTag() const {
  QStringList subtags{languageCode};
  if (!scriptCode.isEmpty()) subtags << scriptCode;
  if (!regionCode.isEmpty()) subtags << regionCode;
  return subtags.join(u'-');
}

}  // namespace quillet
