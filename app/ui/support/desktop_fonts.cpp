/*
 * Chooses Chinese fallback font families from the locale and puts them on a theme's text styles;
 * when no families apply (Japanese, Korean), the theme comes back unchanged.
 */
#include "app/ui/support/desktop_fonts.h"

#include "app/l10n/locale_codes.h"

namespace quillet {

QStringList desktopFallbackFonts(const AppLocale& locale) {
  const QString language = canonicalLanguageCode(locale.languageCode);
  if (language == QStringLiteral("ja") || language == QStringLiteral("ko")) return {};
  // Only script "Hant" picks the Traditional families; any other script, including none, picks the
  // Simplified ones.
  const bool traditional = locale.scriptCode == QStringLiteral("Hant");
  QStringList families = traditional ? QStringList{QStringLiteral("Microsoft JhengHei UI"),
                                                   QStringLiteral("Microsoft JhengHei")}
                                     : QStringList{QStringLiteral("Microsoft YaHei UI"),
                                                   QStringLiteral("Microsoft YaHei")};
#ifdef Q_OS_LINUX
  families.append(traditional ? QStringLiteral("Noto Sans CJK TC")
                              : QStringLiteral("Noto Sans CJK SC"));
#endif
  return families;
}

Theme withDesktopFonts(const AppLocale& locale, Theme theme) {
  const QStringList families = desktopFallbackFonts(locale);
  if (families.isEmpty()) return theme;
  theme.fontFamilies = families;
  // The snack-bar content style is optional and keeps its own family list, so it is set
  // separately.
  if (theme.snackBar.content) theme.snackBar.content->fontFamilies = families;
  return theme;
}

}  // namespace quillet
