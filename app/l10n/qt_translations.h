// Qt's own translations of its standard controls: the text-editing context
// menu, the buttons of standard dialogs and the like. They come from the
// qtbase_<language>.qm files that Qt installs (Debian qt6-translations-l10n)
// and are loaded for the same resolved locale as the app's catalogue.
#pragma once

#include <QString>

#include "app/l10n/app_locale.h"

namespace quillet {

// The name of Qt's translation file for a resolved locale: "qtbase_de.qm";
// Chinese is split by region in Qt's files, "qtbase_zh_CN.qm" for Simplified
// and "qtbase_zh_TW.qm" for Traditional (script "Hant").
QString qtTranslationsFileName(const AppLocale& resolved);

// Installs Qt's translations for `resolved` (a locale that DesktopLocalizations
// resolved) in the application, in place of any this function installed
// before. Returns false when the file cannot be loaded; Qt's controls then
// show their English labels, never those of the language installed before.
// Call on the main thread, with the QCoreApplication in place; widgets see a
// QEvent::LanguageChange.
bool installQtTranslations(const AppLocale& resolved);

}  // namespace quillet
