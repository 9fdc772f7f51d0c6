// withDesktopFonts: the fallback fonts that every root application adds for
// Chinese text.
//
// Japanese and Korean keep the toolkit's fonts. Traditional Chinese (script
// "Hant") falls back on the JhengHei fonts, every other language on the YaHei
// fonts, so that Chinese text inside, say, an English clip is drawn in
// Simplified Chinese shapes. Those are the fonts of the Windows desktop; on
// Linux the Noto CJK family of the same script follows them (Debian's
// fonts-noto-cjk), so that the glyphs exist and take the right regional
// shapes there too.
#pragma once

#include <QStringList>

#include "app/l10n/app_locale.h"
#include "app/ui/support/theme.h"

namespace quillet {

// The fallback families for `locale`, in order; empty for "ja" and "ko".
QStringList desktopFallbackFonts(const AppLocale& locale);

// `theme` with the fallback families of `locale` on its text and, when the
// theme has a snack-bar content style, on that style too.
Theme withDesktopFonts(const AppLocale& locale, Theme theme);

}  // namespace quillet
