/*
 * Tests how DesktopLocalizations matches a list of preferred locales against the supported list.
 * resolve takes the first preferred entry that maps to a supported locale and otherwise gives
 * English. matchLocale reduces a locale to the form the catalogues are keyed by, or to nullopt.
 * supports compares canonical language codes and exact scripts. The parameterised cases go through
 * AppLocale::fromTag, including POSIX-style and extended tags, so they pin that parsing too.
 */
#include "app/l10n/desktop_localizations.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "tests/app/l10n/printers.h"

namespace quillet {
namespace {

// Keeps the order of the tags, which resolve honours.
QList<AppLocale> locales(const QStringList& tags) {
  QList<AppLocale> list;
  for (const QString& tag : tags) list.append(AppLocale::fromTag(tag));
  return list;
}

struct ResolveCase {
  QStringList preferred;
  QString expected;
};

class ResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, PicksTheFirstPreferredLocaleTheAppSpeaks) {
  const AppLocale resolved =
      DesktopLocalizations::resolve(locales(GetParam().preferred), supportedLocales());
  // Printing the joined preference list identifies the failing case.
  EXPECT_EQ(resolved.toTag(), GetParam().expected)
      << GetParam().preferred.join(u", ").toStdString();
}

// Each case is an ordered preference list and the tag resolve must return. An empty list and a
// list with nothing the app speaks both give en.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTest,
    testing::Values(ResolveCase{{}, "en"},
                    // The first entry that maps decides, given back bare.
                    ResolveCase{{"pt-BR", "fr-CA"}, "fr"}, ResolveCase{{"en-GB"}, "en"},
                    ResolveCase{{"ko-KR", "ja-JP"}, "ko"}, ResolveCase{{"ja-JP", "ko-KR"}, "ja"},
                    // iw is Hebrew under its current code, which the app does not speak.
                    ResolveCase{{"iw-IL", "de-AT"}, "de"},
                    // Traditional Chinese by script or by region, whatever else is given.
                    ResolveCase{{"zh-TW"}, "zh-Hant"}, ResolveCase{{"zh-HK"}, "zh-Hant"},
                    ResolveCase{{"zh-MO"}, "zh-Hant"}, ResolveCase{{"zh-Hant"}, "zh-Hant"},
                    ResolveCase{{"zh-Hant-CN"}, "zh-Hant"}, ResolveCase{{"zh-Hans-TW"}, "zh-Hant"},
                    ResolveCase{{"zh-CN"}, "zh"}, ResolveCase{{"zh-SG"}, "zh"},
                    ResolveCase{{"zh"}, "zh"}, ResolveCase{{"zh-Hans"}, "zh"},
                    // Chinese script and region are compared in their usual case.
                    ResolveCase{{"zh-tw"}, "zh-Hant"}, ResolveCase{{"zh-hant"}, "zh-Hant"},
                    // The language code is not: "ZH" and "EN" are no languages of the app.
                    ResolveCase{{"ZH", "EN"}, "en"}, ResolveCase{{"ZH-TW", "de"}, "de"},
                    ResolveCase{{"yue-HK", "pt", "da-DK"}, "da"},
                    ResolveCase{{"yue-HK", "pt"}, "en"},
                    // What the engine may hand over besides plain tags.
                    ResolveCase{{"zh_TW.UTF-8"}, "zh-Hant"}, ResolveCase{{"es-419"}, "es"},
                    ResolveCase{{"de-DE-u-co-phonebk"}, "de"},
                    ResolveCase{{"C", "fr_FR@euro"}, "fr"}, ResolveCase{{""}, "en"}));

TEST(DesktopLocalizationsTest, AnAbsentListGivesEnglish) {
  // std::nullopt, as when no list is available, gives the same English as an empty list.
  EXPECT_EQ(DesktopLocalizations::resolve(std::nullopt, supportedLocales()),
            (AppLocale{"en", {}, {}}));
}

TEST(DesktopLocalizationsTest, SupportedLocalesAreTheNineInTheirOrder) {
  QStringList tags;
  for (const AppLocale& locale : supportedLocales()) tags.append(locale.toTag());
  // Pinned in order, so any reordering of supportedLocales() fails here.
  EXPECT_EQ(tags, (QStringList{"en", "zh", "zh-Hant", "da", "de", "es", "fr", "ja", "ko"}));
}

TEST(DesktopLocalizationsTest, AMatchTheSupportedListLacksIsSkipped) {
  const QList<AppLocale> supported = locales({"en", "de"});
  // The supported list lacks fr, so resolve moves on to de-CH, which reduces to German.
  EXPECT_EQ(DesktopLocalizations::resolve(locales({"fr", "de-CH"}), supported).toTag(), "de");
  // With no entry left to match, the result is en, which this supported list contains.
  EXPECT_EQ(DesktopLocalizations::resolve(locales({"fr"}), supported).toTag(), "en");
}

TEST(DesktopLocalizationsTest, SupportsComparesCanonicalCodesAndTheExactScript) {
  EXPECT_TRUE(DesktopLocalizations::supports(supportedLocales(), {"zh", "Hant", {}}));
  // The script is compared case-sensitively: hant is not Hant.
  EXPECT_FALSE(DesktopLocalizations::supports(supportedLocales(), {"zh", "hant", {}}));
  EXPECT_FALSE(DesktopLocalizations::supports(supportedLocales(), {"zh", "Hans", {}}));
  // The list holds plain en, and supports does not strip the region, so en-US is refused here;
  // resolve still maps en-GB to en.
  EXPECT_FALSE(DesktopLocalizations::supports(supportedLocales(), {"en", {}, "US"}));
  EXPECT_FALSE(DesktopLocalizations::supports(supportedLocales(), {"pt", {}, {}}));
  // Deprecated codes stand for their successors on both sides.
  EXPECT_TRUE(DesktopLocalizations::supports(locales({"he"}), {"iw", {}, {}}));
  EXPECT_TRUE(DesktopLocalizations::supports(locales({"de-DD"}), {"de", {}, "DE"}));
  EXPECT_TRUE(DesktopLocalizations::supports(locales({"my-MM"}), {"my", {}, "BU"}));
}

TEST(DesktopLocalizationsTest, MatchLocaleDropsScriptAndRegionOfOtherLanguages) {
  EXPECT_EQ(DesktopLocalizations::matchLocale({"de", "Latn", "AT"}), (AppLocale{"de", {}, {}}));
  // zh-HK gains the Hant script and loses its region, giving the key of the zh-Hant catalogue.
  EXPECT_EQ(DesktopLocalizations::matchLocale({"zh", {}, "HK"}), (AppLocale{"zh", "Hant", {}}));
  EXPECT_EQ(DesktopLocalizations::matchLocale({"pt", {}, "BR"}), std::nullopt);
  // Like pt-BR, the code in finds no supported language.
  EXPECT_EQ(DesktopLocalizations::matchLocale({"in", {}, {}}), std::nullopt);
}

}  // namespace
}  // namespace quillet
