// The URL launcher plug-in: opens a link in the user's browser (or mail
// program) through the desktop's handler (xdg-open).
//
// Its channel is described in url_launcher/url_launcher_channel.h.
//
// Links come from copied text, which anybody can put on the clipboard: only
// web and mail addresses are handed to the desktop, never file: or other
// schemes that a handler might execute.
#pragma once

#include "plugins/url_launcher/url_launcher_channel.h"

namespace quillet::engine {
class PluginRegistrar;
}

namespace quillet::plugins {

void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar);

}  // namespace quillet::plugins
