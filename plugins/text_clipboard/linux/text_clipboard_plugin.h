// The text clipboard plug-in: writes a text to the system clipboard.
//
// Its channel is described in text_clipboard/text_clipboard_channel.h.
//
// Reading the clipboard text is the app's own business (its toolkit's
// clipboard), so the plug-in only writes.
#pragma once

#include "plugins/text_clipboard/text_clipboard_channel.h"

namespace quillet::engine {
class PluginRegistrar;
}

namespace quillet::plugins {

void registerTextClipboardPlugin(engine::PluginRegistrar* registrar);

}  // namespace quillet::plugins
