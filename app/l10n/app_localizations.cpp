#include "app/l10n/app_localizations.h"

#include <QTranslator>
#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "app/l10n/locale_codes.h"
#include "app/l10n/message_keys.h"

namespace quillet {

AppLocalizations::AppLocalizations(const char* table) : table_(std::make_unique<QTranslator>()) {
  // The tables are compiled into this library; a missing one is a broken
  // build, not something a user could mend.
  const QString path = QStringLiteral(":/l10n/quillet_%1.qm").arg(QLatin1String(table));
  if (!table_->load(path))
    qFatal("The message table %s is missing from the build", qPrintable(path));
}

AppLocalizations::~AppLocalizations() = default;

QString AppLocalizations::text(std::string_view id) const {
  // The tables are compiled with ids as keys, which puts every message in the
  // unnamed context.
  return table_->translate("", QByteArray(id.data(), qsizetype(id.size())).constData());
}

#define QUILLET_DEFINE_PLAIN_KEY(name)     \
  QString AppLocalizations::name() const { \
    return text(messageIdOf(#name));       \
  }
QUILLET_PLAIN_MESSAGE_KEYS(QUILLET_DEFINE_PLAIN_KEY)
#undef QUILLET_DEFINE_PLAIN_KEY

// QString::arg() does not look into the text it puts in, so an argument that
// itself contains "%1" stays as it is.
QString AppLocalizations::firebaseSignInFailed(const QString& detail) const {
  return text("firebaseSignInFailed").arg(detail);
}

QString AppLocalizations::googleTokenExchangeFailed(int status) const {
  return text("googleTokenExchangeFailed").arg(status);
}

QString AppLocalizations::listError(const QString& error) const {
  return text("listError").arg(error);
}

QString AppLocalizations::startupFailed(const QString& error) const {
  return text("startupFailed").arg(error);
}

QString AppLocalizations::unableOpenLabel(const QString& label) const {
  return text("unableOpenLabel").arg(label);
}

QString AppLocalizations::versionLabel(const QString& version) const {
  return text("versionLabel").arg(version);
}

AppLocalizationsDa::AppLocalizationsDa() : AppLocalizations("da") {}
AppLocalizationsDe::AppLocalizationsDe() : AppLocalizations("de") {}
AppLocalizationsEn::AppLocalizationsEn() : AppLocalizations("en") {}
AppLocalizationsEs::AppLocalizationsEs() : AppLocalizations("es") {}
AppLocalizationsFr::AppLocalizationsFr() : AppLocalizations("fr") {}
AppLocalizationsJa::AppLocalizationsJa() : AppLocalizations("ja") {}
AppLocalizationsKo::AppLocalizationsKo() : AppLocalizations("ko") {}
AppLocalizationsZh::AppLocalizationsZh() : AppLocalizations("zh") {}
AppLocalizationsZhHant::AppLocalizationsZhHant() : AppLocalizationsZh("zh_Hant") {}

namespace {

template <typename Catalogue>
const AppLocalizations& shared() {
  static const Catalogue catalogue;
  return catalogue;
}

struct Language {
  QStringView code;
  const AppLocalizations& (*catalogue)();
};

// The languages with a catalogue, in the order they are compared.
constexpr Language kLanguages[] = {
    {u"da", &shared<AppLocalizationsDa>}, {u"de", &shared<AppLocalizationsDe>},
    {u"en", &shared<AppLocalizationsEn>}, {u"es", &shared<AppLocalizationsEs>},
    {u"fr", &shared<AppLocalizationsFr>}, {u"ja", &shared<AppLocalizationsJa>},
    {u"ko", &shared<AppLocalizationsKo>}, {u"zh", &shared<AppLocalizationsZh>},
};

const Language* languageOf(const AppLocale& locale) {
  const QString code = canonicalLanguageCode(locale.languageCode);
  const auto found = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                  [&](const Language& language) { return language.code == code; });
  return found == std::end(kLanguages) ? nullptr : found;
}

}  // namespace

const AppLocalizations& lookupAppLocalizations(const AppLocale& locale) {
  const Language* language = languageOf(locale);
  if (!language) {
    throw std::invalid_argument(
        QStringLiteral("AppLocalizationsDelegate failed to load the unsupported locale \"%1\"")
            .arg(locale.toTag())
            .toStdString());
  }
  // The script is compared as it is: resolution hands over "Hant", never "hant".
  if (language->code == u"zh" && locale.scriptCode == u"Hant") {
    return shared<AppLocalizationsZhHant>();
  }
  return language->catalogue();
}

const AppLocalizations& lookupAppLocalizations(const QLocale& locale) {
  return lookupAppLocalizations(AppLocale::fromQLocale(locale));
}

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const {
  return languageOf(locale) != nullptr;
}

const AppLocalizations& AppLocalizationsDelegate::load(const AppLocale& locale) const {
  return lookupAppLocalizations(locale);
}

}  // namespace quillet
