// The app's language for the system's current preferred languages, for
// root applications and for code that runs outside any window (the sign-in's
// reply page in the browser).
//
// The preferred languages come from the engine (EngineContext::
// preferredLocales) and are read anew at every call, so a change of the
// system's languages is seen by the next call.
#pragma once

#include <QList>

#include <optional>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"

namespace quillet {

// The user's preferred UI locales as the bound engine reports them, most
// preferred first; nullopt when no engine is bound. Throws what the engine
// throws.
std::optional<QList<AppLocale>> preferredSystemLocales();

// DesktopLocalizations::resolve of preferredSystemLocales() against
// supportedLocales(): one of the supported locales. Never fails: the bare
// "en" when the preferred locales cannot be read.
AppLocale resolveSystemLocale();

// The catalogue of resolveSystemLocale(). Never fails: the English catalogue
// on any failure.
const AppLocalizations& systemLocalizations();

}  // namespace quillet
