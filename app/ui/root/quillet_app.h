// QuilletApp: the root application of the app's window.
//
// It holds the window's navigator with the routes of the app, the theme (a
// light, black-on-white look), the language set-up shared by every root
// application (RootApplication), and the system-wide hot key Alt+C:
//
//   route          page
//   "/"            the clip list (the first route)
//   "clip_list"    the clip list
//   "setting"      the settings, pushed on top of the clip list (made ahead)
//
// The application keeps the app's services (app/services) for its pages. The
// hot key is made with the application (a new random identifier at every
// start) and registered at once through the services' hot-key manager,
// without waiting.
// Pressing it writes a debug line ("onKeyDown+" / "onKeyUp+" and the hot
// key's map form) and does nothing else; a failed registration is not
// reported, and the app works without the hot key. It is never unregistered
// here: the start-up unregisters every hot key of an earlier run.
#pragma once

#include <memory>

#include "app/plugins/hot_key_manager.h"
#include "app/services/app_services.h"
#include "app/ui/support/navigator.h"
#include "app/ui/support/root_application.h"
#include "app/ui/support/scoped_task.h"

namespace quillet {

class QuilletApp : public RootApplication {
  Q_OBJECT

 public:
  QuilletApp(std::shared_ptr<AppServices> services, RouteTable routes, QWidget* parent = nullptr);

  Navigator* navigator() const { return navigator_; }
  const HotKey& hotKey() const { return hotKey_; }
  // Whether the plug-in has yet to answer the hot key's registration.
  bool isRegisteringHotKey() const { return registeringHotKey_; }

 private:
  ScopedTask registerHotKey();

  std::shared_ptr<AppServices> services_;
  Navigator* navigator_;
  HotKey hotKey_;
  bool registeringHotKey_ = true;
};

// The routes of QuilletApp: a page factory per route name. The clip list and
// the settings are made over `services`.
RouteTable quilletRoutes(std::shared_ptr<AppServices> services);

}  // namespace quillet
