// The URL launcher plug-in: opens a link in the user's browser (or mail
// program) through the desktop's handler (xdg-open).
//
// Channel "quillet/url_launcher":
//   app -> host  "launch" {"url": string} -> true when the desktop's handler
//                was started for it, false when it could not be, or when the
//                URL is not an http, https or mailto address; error
//                "bad_arguments" without a url
//
// Links come from copied text, which anybody can put on the clipboard: only
// web and mail addresses are handed to the desktop, never file: or other
// schemes that a handler might execute.
#pragma once

namespace quillet::engine {
class PluginRegistrar;
}

namespace quillet::plugins {

inline constexpr const char* kUrlLauncherChannel = "quillet/url_launcher";

void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar);

}  // namespace quillet::plugins
