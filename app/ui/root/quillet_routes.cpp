// The page of each route of QuilletApp.
#include "app/ui/root/quillet_app.h"

#include <QWidget>

#include "app/ui/settings/setting_page.h"

namespace quillet {

namespace {

// The page of a route whose screen the app does not have yet: the window's
// background and nothing on it.
QWidget* emptyPage() {
  return new QWidget;
}

}  // namespace

RouteTable quilletRoutes() {
  RouteTable routes;
  routes.add(QStringLiteral("/"), emptyPage);
  routes.add(QStringLiteral("clip_list"), emptyPage);
  routes.add(QStringLiteral("setting"),
             [] { return new SettingPage(SettingsServices::forRunningApp()); });
  return routes;
}

}  // namespace quillet
