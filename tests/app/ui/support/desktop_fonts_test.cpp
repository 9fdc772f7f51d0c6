/*
 * Tests which fallback font families each locale gets on the desktop. Japanese and Korean get
 * none, and Chinese gets the Traditional families only when its script is exactly "Hant"; every
 * other language gets the Simplified families. It also checks that withDesktopFonts puts the list
 * on a theme's text and on its snack bar content style, when one exists. Finally it checks that
 * the toolkit's own family stays first in the resulting font.
 */
#include <gtest/gtest.h>

#include "app/ui/support/desktop_fonts.h"

namespace quillet {
namespace {

TEST(DesktopFonts, FallbackListPerLocale) {
  const QStringList traditional{"Microsoft JhengHei UI", "Microsoft JhengHei", "Noto Sans CJK TC"};
  const QStringList simplified{"Microsoft YaHei UI", "Microsoft YaHei", "Noto Sans CJK SC"};
  struct Case {
    AppLocale locale;
    QStringList families;
  };
  const Case cases[] = {
      {{"ja", {}, {}}, {}},
      {{"ko", {}, {}}, {}},
      {{"zh", "Hant", {}}, traditional},
      {{"zh", "Hant", "TW"}, traditional},
      // Only the script decides, and only exactly "Hant".
      {{"zh", {}, "TW"}, simplified},
      {{"zh", "hant", {}}, simplified},
      {{"zh", {}, {}}, simplified},
      {{"en", {}, {}}, simplified},
      {{"de", {}, {}}, simplified},
      {{"he", {}, {}}, simplified},
  };
  for (const Case& c : cases)
    EXPECT_EQ(desktopFallbackFonts(c.locale), c.families) << c.locale.toTag().toStdString();
}

TEST(DesktopFonts, ThemeCarriesTheListOnTextAndSnackBarContent) {
  const AppLocale traditional{"zh", "Hant", {}};
  const Theme app = withDesktopFonts(traditional, Theme::quilletApp());
  EXPECT_EQ(app.fontFamilies, desktopFallbackFonts(traditional));
  EXPECT_FALSE(app.snackBar.content.has_value());  // stays without a content style

  const Theme settings = withDesktopFonts(traditional, Theme::quilletSettings());
  ASSERT_TRUE(settings.snackBar.content.has_value());
  EXPECT_EQ(settings.snackBar.content->fontFamilies, desktopFallbackFonts(traditional));
  EXPECT_EQ(settings.snackBar.content->pixelSize, 12);

  // Japanese has an empty list, so applying it leaves the theme equal to the original.
  EXPECT_EQ(withDesktopFonts({"ja", {}, {}}, Theme::quilletSettings()), Theme::quilletSettings());
  // The toolkit's family stays first; the list only adds fallbacks.
  const QFont font = app.font(QFont());
  EXPECT_EQ(font.families().mid(1), desktopFallbackFonts(traditional));
  EXPECT_EQ(font.pixelSize(), 14);
}

}  // namespace
}  // namespace quillet
