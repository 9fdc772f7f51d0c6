// RootApplication: what every root application of the app sets up the same
// way — the language, the theme and the layer for dialogs and snack bars.
//
// The start-up screen's application, QuilletApp and the settings-only
// application each derive from it (or hold one) and give it their theme:
//
//   class QuilletApp : public RootApplication {
//     QuilletApp() : RootApplication(Theme::quilletApp()) { ... }
//   };
//
// On construction it resolves the window's locale from the system's
// preferred locales (the engine's list, DesktopLocalizations::resolve over
// the nine supported locales), loads Qt's own translations of its standard
// controls for it, applies withDesktopFonts(locale, theme) and installs the
// UiScope (theme, locale, catalogue) on itself; it is the overlay host of
// its dialogs and snack bars. When the system reports a change of language
// (QEvent::LocaleChange) it resolves again; a different result updates the
// scope, which emits UiScope::changed() so that the screens rebuild.
#pragma once

#include <QWidget>

#include "app/l10n/app_locale.h"
#include "app/ui/support/theme.h"

namespace quillet {

class UiScope;

class RootApplication : public QWidget {
  Q_OBJECT

 public:
  explicit RootApplication(Theme theme, QWidget* parent = nullptr);

  UiScope* scope() const { return scope_; }
  const Theme& baseTheme() const { return baseTheme_; }

  // Resolves the locale again from the system's preferred locales and
  // applies it (what a LocaleChange does).
  void reloadLocale();

 protected:
  bool event(QEvent* event) override;

 private:
  Theme baseTheme_;
  UiScope* scope_;
};

// The locale a window uses now: the system's preferred locales resolved over
// the supported ones.
AppLocale resolveWindowLocale();

}  // namespace quillet
