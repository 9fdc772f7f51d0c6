// The app's side of the URL launcher plug-in.
//
// Channel "quillet/url_launcher": "launch" {"url": string} -> a boolean:
// whether the desktop's handler (the external browser) was started for it.
// Only http, https and mailto addresses are opened.
#pragma once

#include <QUrl>

#include "app/platform/platform_channel.h"
#include "core/task.h"

namespace quillet {

class UrlLauncher {
 public:
  // Over `messenger` (which must outlive this client), else over the app's
  // messenger at each call.
  explicit UrlLauncher(codec::BinaryMessenger* messenger = nullptr)
      : channel_("quillet/url_launcher", messenger) {}

  // True when the link was handed to the external application, false when it
  // could not be; fails only for a failure of the channel itself.
  Task<bool> launchUrl(QUrl url) const;

 private:
  PlatformChannel channel_;
};

}  // namespace quillet
