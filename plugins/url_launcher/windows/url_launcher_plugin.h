// The URL launcher plug-in, Windows version: opens a link in the user's
// browser (or mail program) through the shell (ShellExecuteW).
//
// Its channel is described in url_launcher/url_launcher_channel.h.
//
// Links come from copied text, which anybody can put on the clipboard: only
// web and mail addresses are handed to the shell, never file paths, other
// schemes or program names, which the shell would run.
#pragma once

#include "plugins/url_launcher/url_launcher_channel.h"

#include <string_view>

namespace quillet::engine::windows {
class PluginRegistrar;
}

namespace quillet::plugins {

// True for an http or https URL with a host, or a mailto URL, written
// without spaces or control characters (the scheme in any letter case).
bool isLaunchableUrl(std::string_view url);

void registerUrlLauncherPlugin(engine::windows::PluginRegistrar* registrar);

}  // namespace quillet::plugins
