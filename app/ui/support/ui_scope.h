// UiScope: what every screen of one root application shares — its theme, its
// resolved locale with the message catalogue of that locale — found from any
// widget inside the root.
//
// A root application (root_application.h) installs one scope on its root
// widget. Screens read it whenever they build their texts:
//
//   const AppLocalizations& t = UiScope::localizationsOf(this);
//   title_->setText(t.settingsTitle());
//   connect(UiScope::of(this), &UiScope::changed, this, &MyPage::rebuild);
//
// The lookups walk up the parent chain, so they work once a widget is inside
// the root (from its showEvent or paintEvent on, or in a page factory that
// was given the parent). A widget outside any root gets the fallbacks: the
// toolkit's default theme and the English catalogue.
#pragma once

#include <QObject>

#include <functional>

#include "app/l10n/app_locale.h"
#include "app/ui/support/theme.h"

class QWidget;

namespace quillet {

class AppLocalizations;

class UiScope : public QObject {
  Q_OBJECT

 public:
  // Attaches a new scope to `root`, which owns it. A root has one scope.
  static UiScope* install(QWidget* root, Theme theme, AppLocale locale);

  // The scope of the nearest root around `widget` (the widget itself
  // included), or nullptr.
  static UiScope* of(const QWidget* widget);

  // The catalogue of the scope around `widget`, or English outside any.
  static const AppLocalizations& localizationsOf(const QWidget* widget);
  // The locale of the scope around `widget`, or "en" outside any.
  static AppLocale localeOf(const QWidget* widget);

  // Runs apply() now, and again whenever the scope around `widget` changes
  // its theme or locale, or the widget comes into another scope (checked when
  // it is shown and when it gets another parent); for as long as the widget
  // lives. For widgets that put texts or fonts of the scope on themselves.
  static void follow(QWidget* widget, std::function<void()> apply);

  const Theme& theme() const { return theme_; }
  const AppLocale& locale() const { return locale_; }
  const AppLocalizations& localizations() const { return *localizations_; }

  // Each emits changed() once when anything differs from the current values,
  // after a new theme has been applied to the root (palette and font). A new
  // locale comes with its theme, whose fonts depend on it.
  void setTheme(Theme theme);
  void setLocale(AppLocale locale, Theme theme);

 Q_SIGNALS:
  // The theme or the locale changed: screens rebuild their texts and repaint.
  void changed();

 private:
  UiScope(QWidget* root, Theme theme, AppLocale locale);

  QWidget* root_;
  Theme theme_;
  AppLocale locale_;
  const AppLocalizations* localizations_;
};

}  // namespace quillet
