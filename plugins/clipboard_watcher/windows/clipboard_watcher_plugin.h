// The clipboard-change watcher plug-in, Windows version.
//
// Its channels are described in clipboard_watcher/clipboard_watcher_channel.h.
//
// "start" makes the system send WM_CLIPBOARDUPDATE to the host's top-level
// window (AddClipboardFormatListener). The host drops repeated notifications
// of one clipboard content (same sequence number) before the engine's hook
// offers the message to this plug-in.
#pragma once

#include "plugins/clipboard_watcher/clipboard_watcher_channel.h"

namespace quillet::engine::windows {
class PluginRegistrar;
}

namespace quillet::plugins {

void registerClipboardWatcherPlugin(engine::windows::PluginRegistrar* registrar);

}  // namespace quillet::plugins
