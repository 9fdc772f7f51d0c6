/*
 * Keeps each root widget's theme, locale and catalogue in a UiScope stored as a dynamic property
 * on the root. Any widget finds the nearest such root by walking up its parents. Setters reapply
 * the theme to the root and emit changed(). A ScopeFollower ties a widget's apply() to whichever
 * scope the widget is in now.
 */
#include "app/ui/support/ui_scope.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "app/l10n/app_localizations.h"

namespace quillet {

namespace {

// The root widget carries its scope under this property.
constexpr char kScopeProperty[] = "quilletUiScope";

const AppLocale kEnglish{QStringLiteral("en"), {}, {}};

// Watches one widget for the events after which its scope may be another one,
// and keeps apply() connected to the scope it is in.
class ScopeFollower : public QObject {
 public:
  // The follower is a child of the widget, so it and its connection die with the widget; apply()
  // runs once at construction whether or not a scope is found.
  ScopeFollower(QWidget* widget, std::function<void()> apply)
      : QObject(widget), widget_(widget), apply_(std::move(apply)) {
    widget->installEventFilter(this);
    reconnect();
    apply_();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) && reconnect())
      apply_();
    // Returns false so that the widget still receives every event.
    return false;
  }

 private:
  // Follows the scope the widget is in now; true when that is another one.
  bool reconnect() {
    UiScope* scope = UiScope::of(widget_);
    // followed_ is a QPointer, so a destroyed scope reads as null, and any scope reached later
    // counts as a change.
    if (scope == followed_) return false;
    disconnect(connection_);
    followed_ = scope;
    if (scope) connection_ = connect(scope, &UiScope::changed, this, [this] { apply_(); });
    return true;
  }

  QWidget* widget_;
  std::function<void()> apply_;
  QPointer<UiScope> followed_;
  QMetaObject::Connection connection_;
};

}  // namespace

// localizations_ is looked up from the member locale_, which is declared, and so initialised,
// before it.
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
  return lookupAppLocalizations(kEnglish);
}

AppLocale UiScope::localeOf(const QWidget* widget) {
  if (const UiScope* scope = of(widget)) return scope->locale();
  return kEnglish;
}

void UiScope::follow(QWidget* widget, std::function<void()> apply) {
  new ScopeFollower(widget, std::move(apply));
}

void UiScope::setTheme(Theme theme) {
  if (theme == theme_) return;
  theme_ = std::move(theme);
  theme_.applyTo(root_);
  Q_EMIT changed();
}

void UiScope::setLocale(AppLocale locale, Theme theme) {
  if (locale == locale_ && theme == theme_) return;
  // The catalogue is looked up from the argument before the argument is moved away. changed() is
  // also emitted when only the theme differs.
  localizations_ = &lookupAppLocalizations(locale);
  locale_ = std::move(locale);
  if (!(theme == theme_)) {
    theme_ = std::move(theme);
    theme_.applyTo(root_);
  }
  Q_EMIT changed();
}

}  // namespace quillet
