// The page of each route of QuilletApp.
#include "app/ui/root/quillet_app.h"

#include "app/ui/clip_list/clip_list_page.h"
#include "app/ui/settings/setting_page.h"

namespace quillet {

RouteTable quilletRoutes(std::shared_ptr<AppServices> services) {
  RouteTable routes;
  const auto clipList = [services] { return new ClipListPage(services); };
  routes.add(QStringLiteral("/"), clipList);
  routes.add(QStringLiteral("clip_list"), clipList);
  // Opened often from the list: its next page waits, built, to be shown.
  routes.addMadeAhead(QStringLiteral("setting"), [services] {
    return new SettingPage(SettingsServices::forRunningApp(services));
  });
  return routes;
}

}  // namespace quillet
