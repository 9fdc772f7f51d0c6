/*
 * Picks one of the app's own locales for a window. resolve walks the preferred list in order and
 * hands each entry to matchLocale, which maps it onto an app language. supports then confirms that
 * the caller's supported list holds that locale. Both steps run codes through locale_codes first,
 * so deprecated codes compare equal to their successors. Nothing here keeps state between calls.
 */
#include "app/l10n/desktop_localizations.h"

#include <algorithm>

#include "app/l10n/locale_codes.h"

namespace quillet {

const QList<AppLocale>& supportedLocales() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const QList<AppLocale> locales{
      {"en", {}, {}}, {"zh", {}, {}}, {"zh", "Hant", {}}, {"da", {}, {}}, {"de", {}, {}},
      {"es", {}, {}}, {"fr", {}, {}}, {"ja", {}, {}},     {"ko", {}, {}},
  };
  return locales;
}

AppLocale DesktopLocalizations::resolve(const std::optional<QList<AppLocale>>& preferred,
                                        const QList<AppLocale>& supported) {
  // A match that `supported` lacks does not end the walk. With preferred ["ko", "da"] and a list
  // without "ko", the result is "da".
  for (const AppLocale& locale : preferred.value_or(QList<AppLocale>{})) {
    const std::optional<AppLocale> match = matchLocale(locale);
    if (match && supports(supported, *match)) return *match;
  }
  // Returned as it stands, without checking that `supported` holds it.
  return {"en", {}, {}};
}

std::optional<AppLocale> DesktopLocalizations::matchLocale(const AppLocale& preferred) {
  const QString language = canonicalLanguageCode(preferred.languageCode);
  if (language == u"zh") {
    const QString script = preferred.scriptCode.toLower();
    // Canonicalized before upper-casing, so a lower-case deprecated region is not replaced, but
    // "tw" still becomes "TW" and matches.
    const QString region = canonicalRegionCode(preferred.regionCode).toUpper();
    if (script == u"hant" || region == u"TW" || region == u"HK" || region == u"MO") {
      return AppLocale{"zh", "Hant", {}};
    }
    return AppLocale{"zh", {}, {}};
  }
  for (const char16_t* bare : {u"en", u"da", u"de", u"es", u"fr", u"ja", u"ko"}) {
    // The canonical language is returned, and the preferred script and region are dropped.
    if (language == bare) return AppLocale{language, {}, {}};
  }
  return std::nullopt;
}

bool DesktopLocalizations::supports(const QList<AppLocale>& supported, const AppLocale& locale) {
  // Both sides are canonicalized. The script must match exactly, so "hant" would not match "Hant".
  const QString language = canonicalLanguageCode(locale.languageCode);
  const QString region = canonicalRegionCode(locale.regionCode);
  return std::any_of(supported.begin(), supported.end(), [&](const AppLocale& candidate) {
    return canonicalLanguageCode(candidate.languageCode) == language &&
           candidate.scriptCode == locale.scriptCode &&
           canonicalRegionCode(candidate.regionCode) == region;
  });
}

}  // namespace quillet
