// The app's side of the URL launcher plug-in.
//
// Channel "quillet/url_launcher": "launch" {"url": string} -> a boolean:
// whether the desktop's handler (the external browser) was started for it.
// Only http, https and mailto addresses are opened.
#pragma once

#include <QUrl>

#include "core/task.h"

namespace quillet {

class UrlLauncher {
 public:
  UrlLauncher() = delete;

  // True when the link was handed to the external application, false when it
  // could not be; fails only for a failure of the channel itself.
  static Task<bool> launchUrl(QUrl url);
};

}  // namespace quillet
