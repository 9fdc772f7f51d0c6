#include "app/ui/support/ui_scope.h"

#include <QWidget>


namespace quillet {

namespace {

// The root widget carries its scope under this property.
constexpr char kScopeProperty[] = "quilletUiScope";

}  // namespace

UiScope::UiScope(QWidget* root, Theme theme)
    : QObject(root), root_(root), theme_(std::move(theme)) {}

UiScope* UiScope::install(QWidget* root, Theme theme) {
  auto* scope = new UiScope(root, std::move(theme));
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

void UiScope::setTheme(Theme theme) {
  if (theme == theme_) return;
  theme_ = std::move(theme);
  theme_.applyTo(root_);
  Q_EMIT changed();
}

}  // namespace quillet
