/*
 * Checks the per-language catalogues behind AppLocalizations. It covers which catalogue a tag or
 * QLocale selects, that an unsupported locale throws std::invalid_argument, that every key of
 * every supported language gives non-empty text with its arguments filled in, and which texts are
 * meant to coincide across keys or languages. allTexts walks each plain key through the
 * QUILLET_PLAIN_MESSAGE_KEYS X-macro, plus six keys that take an argument, so the checks over all
 * keys grow with the key list. Copy and Delete are compared with Qt's own qtbase translations,
 * loaded from Qt's translations directory.
 */
#include "app/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/l10n/desktop_localizations.h"
#include "app/l10n/message_keys.h"
#include "tests/support/qt_printers.h"

namespace quillet {
namespace {

// The dynamic types must be identical, so a catalogue derived from Catalogue does not match. This
// lets the zh-Hant catalogue be told apart from the zh one.
template <typename Catalogue>
bool isA(const AppLocalizations& catalogue) {
  return typeid(catalogue) == typeid(Catalogue);
}

// Parses the tag with AppLocale::fromTag only, so the lookup sees exactly the language, script and
// region written. The returned reference is to the shared catalogue instance, which the address
// comparisons below rely on.
const AppLocalizations& catalogue(const char* tag) {
  return lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)));
}

// Every key's text, arguments filled with `argument` (or 7 for the status).
std::vector<std::pair<const char*, QString>> allTexts(const AppLocalizations& t,
                                                      const QString& argument) {
  // Builds one (name, text) pair per key. The X-macro expands QUILLET_PLAIN_TEXT once per plain
  // key, stringising the name for messages and calling the accessor of the same name; the argument
  // keys follow in a fixed order. Two catalogues therefore give lists of equal length with the
  // same key at each index, which the Chinese comparison further down indexes by.
  return {
#define QUILLET_PLAIN_TEXT(name) {#name, t.name()},
      QUILLET_PLAIN_MESSAGE_KEYS(QUILLET_PLAIN_TEXT)
#undef QUILLET_PLAIN_TEXT
          {"firebaseSignInFailed", t.firebaseSignInFailed(argument)},
      {"googleTokenExchangeFailed", t.googleTokenExchangeFailed(7)},
      {"listError", t.listError(argument)},
      {"startupFailed", t.startupFailed(argument)},
      {"unableOpenLabel", t.unableOpenLabel(argument)},
      {"versionLabel", t.versionLabel(argument)},
  };
}

TEST(AppLocalizationsTest, LookupPicksTheCatalogueByLanguageAndExactScript) {
  EXPECT_TRUE(isA<AppLocalizationsZhHant>(catalogue("zh-Hant")));
  // Resolution turns these into "zh-Hant" first; the lookup itself does not.
  EXPECT_TRUE(isA<AppLocalizationsZh>(catalogue("zh-hant")));
  // fromTag gives a region-only tag no script, and the lookup goes by language and script, so
  // zh-TW lands on the simplified catalogue here.
  EXPECT_TRUE(isA<AppLocalizationsZh>(catalogue("zh-TW")));
  // A region the app does not list still reaches the German catalogue, because only the language
  // decides.
  EXPECT_TRUE(isA<AppLocalizationsDe>(catalogue("de-AT")));
  EXPECT_TRUE(isA<AppLocalizationsJa>(catalogue("ja")));
  // Qt locales carry the script Qt derives from the region.
  EXPECT_TRUE(isA<AppLocalizationsZhHant>(lookupAppLocalizations(QLocale("zh_TW"))));
  EXPECT_TRUE(isA<AppLocalizationsZh>(lookupAppLocalizations(QLocale("zh_CN"))));
  EXPECT_TRUE(isA<AppLocalizationsKo>(lookupAppLocalizations(QLocale("ko_KR"))));
  // One immutable instance per language.
  EXPECT_EQ(&catalogue("fr"), &catalogue("fr-CA"));
}

TEST(AppLocalizationsTest, AnUnsupportedLanguageIsAnError) {
  // pt is refused whatever its region. zh with script Hans and region SG still counts as
  // supported, unlike DesktopLocalizations::supports, which rejects zh-Hans.
  EXPECT_FALSE(appLocalizationsDelegate.isSupported({"pt", {}, "BR"}));
  EXPECT_TRUE(appLocalizationsDelegate.isSupported({"zh", "Hans", "SG"}));
  // The full what() text is pinned, and it names the locale by its tag, pt-BR, not just the
  // exception type.
  try {
    lookupAppLocalizations(AppLocale{"pt", {}, "BR"});
    FAIL() << "no error for Portuguese";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "AppLocalizationsDelegate failed to load the unsupported locale \"pt-BR\"");
  }
  // Language codes are case-sensitive: upper-case ZH is no Chinese and throws like any unsupported
  // language.
  EXPECT_THROW(lookupAppLocalizations(AppLocale{"ZH", {}, {}}), std::invalid_argument);
}

TEST(AppLocalizationsTest, EveryLanguageAnswersEveryKey) {
  // Runs over supportedLocales(), so a language added there must answer every key.
  for (const AppLocale& locale : supportedLocales()) {
    const AppLocalizations& t = lookupAppLocalizations(locale);
    for (const auto& [key, text] : allTexts(t, QStringLiteral("«arg»"))) {
      EXPECT_FALSE(text.trimmed().isEmpty()) << locale.toTag().toStdString() << " " << key;
      // A leftover %1 or %L1 would mean an argument slot was left unfilled. The argument «arg»
      // contains no such pattern, so it cannot cause a false alarm.
      EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("%L?\\d"))))
          << locale.toTag().toStdString() << " " << key << ": " << text.toStdString();
    }
    // Non-empty text alone would not show that the argument was placed, so startupFailed is
    // checked for the argument itself.
    EXPECT_TRUE(t.startupFailed(QStringLiteral("«arg»")).contains(u"«arg»"));
    // Some catalogues surround the code with full-width parentheses, so both forms are accepted.
    // The number 7 must appear digit for digit.
    EXPECT_TRUE(t.googleTokenExchangeFailed(7).contains(u"(HTTP 7)") ||
                t.googleTokenExchangeFailed(7).contains(u"（HTTP 7）"));
  }
}

TEST(AppLocalizationsTest, ArgumentsAreInsertedUnchanged) {
  const AppLocalizations& en = catalogue("en");
  // 0 and a seven-digit code come out plainly, with no grouping separators.
  EXPECT_EQ(en.googleTokenExchangeFailed(0), "Google token exchange failed (HTTP 0).");
  EXPECT_EQ(en.googleTokenExchangeFailed(1234567), "Google token exchange failed (HTTP 1234567).");
  // An empty argument still leaves both newlines, so the text ends in a blank line.
  EXPECT_EQ(en.startupFailed(QString()), "Quillet could not start. Close and reopen the app.\n\n");
  EXPECT_EQ(en.startupFailed(QStringLiteral("Bad state: locked")),
            "Quillet could not start. Close and reopen the app.\n\nBad state: locked");
  // No escaping, trimming or second substitution.
  EXPECT_EQ(en.listError(QStringLiteral(" %1 %2 <b>&amp; ")), "Error:  %1 %2 <b>&amp; ");
  EXPECT_EQ(en.firebaseSignInFailed(QStringLiteral("%1")), "Firebase sign-in failed (%1).");
  EXPECT_EQ(en.versionLabel(QStringLiteral("1.2.0+7")), "Version 1.2.0+7");
  // As callers do, one key's text is fed into another. English places the argument mid-sentence
  // with its lower-case article.
  EXPECT_EQ(en.unableOpenLabel(en.theWebsite()), "Unable to open the website.");
  // Where the argument goes is the language's.
  const AppLocalizations& de = catalogue("de");
  // German puts the argument first and keeps theWebsite's lower-case article, so the sentence
  // starts in lower case.
  EXPECT_EQ(de.unableOpenLabel(de.theWebsite()), "die Website kann nicht geöffnet werden.");
  const AppLocalizations& ja = catalogue("ja");
  EXPECT_EQ(ja.unableOpenLabel(ja.theWebsite()), "ウェブサイトを開けません。");
  EXPECT_EQ(catalogue("ko").unableOpenLabel(QStringLiteral("X")), "X을(를) 열 수 없습니다.");
  EXPECT_EQ(catalogue("zh-Hant").listError(QStringLiteral("X")), "錯誤：X");
  // French puts a space before the colon, while zh-Hant above uses a full-width colon with none.
  EXPECT_EQ(catalogue("fr").listError(QStringLiteral("X")), "Erreur : X");
}

// The expected texts of one language tag for four keys; versionLabel holds the result for the
// argument "3".
struct LanguageTexts {
  const char* tag;
  QString starting;
  QString googleBrowserInvalid;
  QString signIn;
  QString versionLabel;
};

TEST(AppLocalizationsTest, EachLanguageHasItsOwnTexts) {
  const LanguageTexts cases[] = {
      {"da", "Starter Quillet…", "Ugyldig loginanmodning.", "Log ind", "Version 3"},
      {"de", "Quillet wird gestartet…", "Ungültige Anmeldeanfrage.", "Anmelden", "Version 3"},
      {"en", "Starting Quillet…", "Invalid sign-in request.", "Sign in", "Version 3"},
      {"es", "Iniciando Quillet…", "Solicitud de inicio de sesión no válida.", "Iniciar sesión",
       "Versión 3"},
      {"fr", "Démarrage de Quillet…", "Demande de connexion non valide.", "Se connecter",
       "Version 3"},
      {"ja", "Quillet を起動しています…", "サインインのリクエストが無効です。", "サインイン",
       "バージョン 3"},
      {"ko", "Quillet를 시작하는 중…", "잘못된 로그인 요청입니다.", "로그인", "버전 3"},
      {"zh", "正在启动 Quillet…", "登录请求无效。", "登录", "版本号 3"},
      {"zh-Hant", "正在啟動 Quillet…", "登入要求無效。", "登入", "版本 3"},
  };
  for (const LanguageTexts& expected : cases) {
    // Names the tag of a failing row.
    SCOPED_TRACE(expected.tag);
    const AppLocalizations& t = catalogue(expected.tag);
    EXPECT_EQ(t.starting(), expected.starting);
    EXPECT_EQ(t.googleBrowserInvalid(), expected.googleBrowserInvalid);
    EXPECT_EQ(t.signIn(), expected.signIn);
    EXPECT_EQ(t.versionLabel(QStringLiteral("3")), expected.versionLabel);
  }
  // Three full stops stay three; the ellipsis elsewhere is one character.
  EXPECT_EQ(catalogue("en").searchHint(), "Instant search...");
  EXPECT_EQ(catalogue("en").loading(), QStringLiteral("Loading\u2026"));
  // The English text is pinned exactly as written, with no space before the parenthesis.
  EXPECT_EQ(catalogue("en").titleOptional(), "Title(Optional)");
  EXPECT_EQ(catalogue("ko").signInWithGoogle(), "구글로 로그인");
}

TEST(AppLocalizationsTest, KeysThatShareTextsDoSoInEveryLanguageButEnglish) {
  for (const AppLocale& locale : supportedLocales()) {
    SCOPED_TRACE(locale.toTag().toStdString());
    const AppLocalizations& t = lookupAppLocalizations(locale);
    const bool english = locale.languageCode == u"en";
    // The expectation flips with the language: English must keep these pairs distinct, every other
    // language must make them equal. Merging the English pair breaks the test as surely as
    // splitting a translated one.
    EXPECT_EQ(t.menuSetting() == t.settingsTitle(), !english);
    EXPECT_EQ(t.signIn() == t.signInAction(), !english);
    // Holds in every language, English included.
    EXPECT_EQ(t.signInEllipsis().startsWith(t.signInAction()), true);
    // The European languages put an article before "website".
    const bool european = QStringList{"en", "da", "de", "es", "fr"}.contains(locale.languageCode);
    // For the five listed languages, theWebsite adds an article and so differs from website; for
    // the others, the two are the same text.
    EXPECT_EQ(t.theWebsite() == t.website(), !european);
  }
  // Pinned coincidences across languages, such as Danish and German sharing the account section
  // title.
  EXPECT_EQ(catalogue("da").sectionAccount(), catalogue("de").sectionAccount());
  EXPECT_EQ(catalogue("de").sectionSync(), catalogue("en").sectionSync());
  EXPECT_EQ(catalogue("de").website(), catalogue("en").website());
  EXPECT_EQ(catalogue("es").sectionGeneral(), catalogue("en").sectionGeneral());
  EXPECT_EQ(catalogue("ja").confirm(), catalogue("zh-Hant").confirm());
  EXPECT_EQ(catalogue("ja").settingsTitle(), catalogue("zh-Hant").settingsTitle());
  EXPECT_EQ(catalogue("ja").sectionGeneral(), catalogue("zh-Hant").sectionGeneral());
  EXPECT_EQ(catalogue("ja").save(), catalogue("zh").save());
}

TEST(AppLocalizationsTest, TraditionalChineseSharesExactlyThreeTextsWithSimplified) {
  const auto simplified = allTexts(catalogue("zh"), QStringLiteral("x"));
  const auto traditional = allTexts(catalogue("zh-Hant"), QStringLiteral("x"));
  QStringList shared;
  // Entries are compared by index, which relies on allTexts giving both catalogues the same key
  // order.
  for (std::size_t i = 0; i < simplified.size(); ++i) {
    if (simplified[i].second == traditional[i].second) shared.append(simplified[i].first);
  }
  // These three keys in key order and no others. Any further coincidence between the two scripts
  // fails the test, and so does a translation of one of these three.
  EXPECT_EQ(shared, (QStringList{"cancel", "sectionSync", "soundEffects"}));
  EXPECT_EQ(catalogue("zh-Hant").cancel(), "取消");
}

// Qt's own label of a control in one language, without its mnemonic
// ("&Kopieren", "コピー(&C)").
QString qtLabel(const QString& qtFile, const char* context, const char* source) {
  QTranslator qt;
  // A failed load returns an empty label, which no catalogue text equals, so a missing .qm file
  // fails the comparison instead of passing.
  if (!qt.load(qtFile, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return {};
  QString label = qt.translate(context, source);
  // Without a translation Qt shows the source text, so the source stands in, as for English.
  if (label.isEmpty()) label = QString::fromLatin1(source);
  // The parenthesised mnemonic at the end goes first; removing only the & would leave "(C)"
  // behind. "&Copy" then becomes "Copy".
  return label.remove(QRegularExpression(QStringLiteral("\\(&\\w\\)$"))).remove(u'&');
}

TEST(AppLocalizationsTest, CopyAndDeleteAreQtsOwnLabels) {
  // Qt names its Chinese files by region, zh_CN and zh_TW, not by script.
  const std::pair<const char*, QString> languages[] = {
      {"da", "qtbase_da.qm"}, {"de", "qtbase_de.qm"},    {"en", "qtbase_en.qm"},
      {"es", "qtbase_es.qm"}, {"fr", "qtbase_fr.qm"},    {"ja", "qtbase_ja.qm"},
      {"ko", "qtbase_ko.qm"}, {"zh", "qtbase_zh_CN.qm"}, {"zh-Hant", "qtbase_zh_TW.qm"},
  };
  for (const auto& [tag, qtFile] : languages) {
    // Names the tag of a failing language.
    SCOPED_TRACE(tag);
    const AppLocalizations& t = catalogue(tag);
    EXPECT_EQ(t.copy(), qtLabel(qtFile, "QLineEdit", "&Copy"));
    // Japanese "消去" is our own word; Qt's Spanish says "Borrar" where we
    // say "Eliminar".
    if (QByteArray(tag) != "ja" && QByteArray(tag) != "es") {
      EXPECT_EQ(t.delete_(), qtLabel(qtFile, "QLineEdit", "Delete"));
    }
  }
  // The two languages skipped above are pinned to their own words.
  EXPECT_EQ(catalogue("ja").delete_(), "消去");
  EXPECT_EQ(catalogue("es").delete_(), "Eliminar");
}

}  // namespace
}  // namespace quillet
