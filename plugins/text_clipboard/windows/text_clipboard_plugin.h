// The text clipboard plug-in, Windows version: writes a text to the system
// clipboard as CF_UNICODETEXT.
//
// Its channel is described in text_clipboard/text_clipboard_channel.h.
#pragma once

#include "plugins/text_clipboard/text_clipboard_channel.h"

namespace quillet::engine::windows {
class PluginRegistrar;
}

namespace quillet::plugins {

void registerTextClipboardPlugin(engine::windows::PluginRegistrar* registrar);

}  // namespace quillet::plugins
