// The text clipboard plug-in: writes a text to the system clipboard.
//
// Channel "quillet/text_clipboard":
//   app -> host  "setText" {"text": string} -> null once the program owns the
//                clipboard with that text; errors "bad_arguments" (no text)
//                and "clipboard_write_failed" (the clipboard could not be
//                taken)
//
// Reading the clipboard text is the app's own business (its toolkit's
// clipboard), so the plug-in only writes.
#pragma once

namespace quillet::engine {
class PluginRegistrar;
}

namespace quillet::plugins {

inline constexpr const char* kTextClipboardChannel = "quillet/text_clipboard";

void registerTextClipboardPlugin(engine::PluginRegistrar* registrar);

}  // namespace quillet::plugins
