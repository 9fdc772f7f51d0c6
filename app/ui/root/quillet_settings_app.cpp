/*
 * Builds the settings-only root. It has a navigator whose one route "/" makes a SettingPage over
 * the given services. The navigator fills the widget and starts at once.
 */
#include "app/ui/root/quillet_settings_app.h"

#include <QVBoxLayout>

#include "app/ui/settings/setting_page.h"
#include "app/ui/support/navigator.h"

namespace quillet {

namespace {

RouteTable settingsRoutes(SettingsServices services) {
  RouteTable routes;
  // Each time the route is built, it makes a new page over the services copied into the lambda.
  routes.add(QStringLiteral("/"), [services] { return new SettingPage(services); });
  return routes;
}

}  // namespace

QuilletSettingsApp::QuilletSettingsApp(SettingsServices services, QWidget* parent)
    : RootApplication(Theme::quilletSettings(), parent),
      navigator_(new Navigator(settingsRoutes(std::move(services)), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  navigator_->start(QStringLiteral("/"));
}

SettingPage* QuilletSettingsApp::page() const {
  // qobject_cast gives null when the current page is not a SettingPage.
  return qobject_cast<SettingPage*>(navigator_->currentPage());
}

}  // namespace quillet
