/*
 * Sets up a root widget: resolves its locale, installs Qt's translations and a UiScope with the
 * theme's fonts for that locale, and marks itself as overlay host. A LocaleChange event resolves
 * again and passes a changed locale to the existing scope.
 */
#include "app/ui/support/root_application.h"

#include <QEvent>

#include "app/l10n/desktop_localizations.h"
#include "app/l10n/qt_translations.h"
#include "app/l10n/system_localizations.h"
#include "app/ui/support/desktop_fonts.h"
#include "app/ui/support/focus_mark.h"
#include "app/ui/support/overlay_host.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {

AppLocale resolveWindowLocale() {
  return DesktopLocalizations::resolve(preferredSystemLocales(), supportedLocales());
}

RootApplication::RootApplication(Theme theme, QWidget* parent)
    : QWidget(parent), baseTheme_(std::move(theme)) {
  const AppLocale locale = resolveWindowLocale();
  installQtTranslations(locale);
  // Fonts are always derived from baseTheme_, so a later locale starts from the plain theme, not
  // from the previous locale's fonts.
  scope_ = UiScope::install(this, withDesktopFonts(locale, baseTheme_), locale);
  markOverlayHost(this);
  watchFocusMarks(this);
  setAutoFillBackground(true);
}

void RootApplication::reloadLocale() {
  const AppLocale locale = resolveWindowLocale();
  // An unchanged result returns early: no translations reload and the scope is left alone.
  if (locale == scope_->locale()) return;
  installQtTranslations(locale);
  scope_->setLocale(locale, withDesktopFonts(locale, baseTheme_));
}

bool RootApplication::event(QEvent* event) {
  // Handled before QWidget::event, which still gets the event.
  if (event->type() == QEvent::LocaleChange) reloadLocale();
  return QWidget::event(event);
}

}  // namespace quillet
