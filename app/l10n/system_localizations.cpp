/*
 * Reads the engine's preferred locale tags, turns each into an AppLocale with fromTag, and
 * resolves them against supportedLocales. Each step catches std::exception and falls back to the
 * bare English locale.
 */
#include "app/l10n/system_localizations.h"

#include <exception>
#include <string>
#include <vector>

#include "app/l10n/desktop_localizations.h"
#include "app/platform/engine_binding.h"

namespace quillet {

std::optional<QList<AppLocale>> preferredSystemLocales() {
  const engine::EngineContext* engine = boundEngine();
  // resolve treats nullopt as an empty list, which gives English.
  if (!engine) return std::nullopt;
  QList<AppLocale> locales;
  for (const std::string& tag : engine->preferredLocales()) {
    locales.append(AppLocale::fromTag(QString::fromStdString(tag)));
  }
  return locales;
}

AppLocale resolveSystemLocale() {
  try {
    return DesktopLocalizations::resolve(preferredSystemLocales(), supportedLocales());
  } catch (const std::exception&) {
    return {"en", {}, {}};
  }
}

const AppLocalizations& systemLocalizations() {
  try {
    return lookupAppLocalizations(resolveSystemLocale());
  } catch (const std::exception&) {
    // Reached when the lookup for the resolved locale throws.
    return lookupAppLocalizations(AppLocale{"en", {}, {}});
  }
}

}  // namespace quillet
