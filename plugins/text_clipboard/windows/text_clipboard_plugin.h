// The text clipboard plug-in, Windows version: writes a text to the system
// clipboard as CF_UNICODETEXT.
//
// Channel "quillet/text_clipboard":
//   app -> host  "setText" {"text": string} -> null once the clipboard holds
//                the text; errors "bad_arguments" (no text, or one that is
//                not valid UTF-8) and "clipboard_write_failed" (the clipboard
//                could not be opened or written)
#pragma once

namespace quillet::engine::windows {
class PluginRegistrar;
}

namespace quillet::plugins {

inline constexpr const char* kTextClipboardChannel = "quillet/text_clipboard";

void registerTextClipboardPlugin(engine::windows::PluginRegistrar* registrar);

}  // namespace quillet::plugins
