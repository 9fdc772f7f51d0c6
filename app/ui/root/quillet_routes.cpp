// The page of each route of QuilletApp.
#include "app/ui/root/quillet_app.h"

#include "app/ui/clip_list/clip_list_page.h"
#include "app/ui/settings/setting_page.h"

namespace quillet {

RouteTable quilletRoutes(std::shared_ptr<Database> database) {
  RouteTable routes;
  const auto clipList = [database] { return new ClipListPage(database); };
  routes.add(QStringLiteral("/"), clipList);
  routes.add(QStringLiteral("clip_list"), clipList);
  routes.add(QStringLiteral("setting"),
             [] { return new SettingPage(SettingsServices::forRunningApp()); });
  return routes;
}

}  // namespace quillet
