// Locale resolution: which of the app's languages a window uses, chosen from
// the system's preferred languages.
//
// The preferred list is walked in the user's order; the first entry whose
// language the app speaks decides. Traditional Chinese is chosen by the
// script "Hant" or by a Taiwan, Hong Kong or Macao region; every other
// language is used bare (script and region dropped). Nothing matching means
// English.
#pragma once

#include <QList>

#include <optional>

#include "app/l10n/app_locale.h"

namespace quillet {

// The app's languages, in the order every root application declares them:
// "en", "zh", "zh-Hant", "da", "de", "es", "fr", "ja", "ko". None has a
// region. English, first, is also the fallback.
const QList<AppLocale>& supportedLocales();

class DesktopLocalizations {
 public:
  // The locale a window uses: the match of the first preferred locale that
  // has one (matchLocale) and that `supported` contains (supports), else the
  // bare "en". An absent list counts as empty. The result is one of the
  // supported locales, never the preferred locale itself.
  static AppLocale resolve(const std::optional<QList<AppLocale>>& preferred,
                           const QList<AppLocale>& supported);

  // The app's locale for one preferred locale, or nullopt. Codes are taken
  // in canonical form (locale_codes.h) and compared case-sensitively, so
  // "ZH" matches nothing; only for Chinese is the script compared in lower
  // case and the region in upper case, so that "zh-hant" and "zh-tw" are
  // Traditional Chinese too. A Simplified script does not stop a Taiwan
  // region: "zh-Hans-TW" is Traditional Chinese.
  static std::optional<AppLocale> matchLocale(const AppLocale& preferred);

  // Whether `supported` holds a locale with the same canonical language, the
  // same script (case-sensitive) and the same canonical region as `locale`.
  static bool supports(const QList<AppLocale>& supported, const AppLocale& locale);
};

}  // namespace quillet
