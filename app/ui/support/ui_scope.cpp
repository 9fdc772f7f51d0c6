#include "app/ui/support/ui_scope.h"

#include <QWidget>

#include "app/l10n/app_localizations.h"

namespace quillet {

namespace {

// The root widget carries its scope under this property.
constexpr char kScopeProperty[] = "quilletUiScope";

}  // namespace

UiScope::UiScope(QWidget* root, Theme theme, AppLocale locale)
    : QObject(root),
      root_(root),
      theme_(std::move(theme)),
      locale_(std::move(locale)),
      localizations_(&lookupAppLocalizations(locale_)) {}

UiScope* UiScope::install(QWidget* root, Theme theme, AppLocale locale) {
  auto* scope = new UiScope(root, std::move(theme), std::move(locale));
  root->setProperty(kScopeProperty, QVariant::fromValue(scope));
  scope->theme_.applyTo(root);
  return scope;
}

UiScope* UiScope::of(const QWidget* widget) {
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    const QVariant value = at->property(kScopeProperty);
    if (value.isValid()) return value.value<UiScope*>();
  }
  return nullptr;
}

const AppLocalizations& UiScope::localizationsOf(const QWidget* widget) {
  if (const UiScope* scope = of(widget)) return scope->localizations();
  return lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
}

void UiScope::setTheme(Theme theme) {
  if (theme == theme_) return;
  theme_ = std::move(theme);
  theme_.applyTo(root_);
  Q_EMIT changed();
}

void UiScope::setLocale(AppLocale locale, Theme theme) {
  if (locale == locale_ && theme == theme_) return;
  localizations_ = &lookupAppLocalizations(locale);
  locale_ = std::move(locale);
  if (!(theme == theme_)) {
    theme_ = std::move(theme);
    theme_.applyTo(root_);
  }
  Q_EMIT changed();
}

}  // namespace quillet
