/*
 * Chooses Qt's qtbase catalogue file for a resolved locale and swaps it into the running
 * application. A static guarded pointer tracks the translator this function installed, so at most
 * one of them is installed at a time.
 */
#include "app/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "app/l10n/locale_codes.h"

namespace quillet {

QString qtTranslationsFileName(const AppLocale& resolved) {
  const QString language = canonicalLanguageCode(resolved.languageCode);
  if (language == u"zh") {
    // Only the exact script "Hant" picks the Taiwan file. Any other Chinese locale gets the
    // mainland file.
    return resolved.scriptCode == u"Hant" ? QStringLiteral("qtbase_zh_TW.qm")
                                          : QStringLiteral("qtbase_zh_CN.qm");
  }
  return QStringLiteral("qtbase_%1.qm").arg(language);
}

bool installQtTranslations(const AppLocale& resolved) {
  // Owned by the application object, so that it goes with it.
  static QPointer<QTranslator> installed;
  // The old translator is removed before loading, so a failed load leaves none of this function's
  // translators installed. The QPointer is null if the application already deleted it.
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  auto translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(qtTranslationsFileName(resolved),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // On failure `installed` stays null, so the next call has nothing to remove.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

}  // namespace quillet
