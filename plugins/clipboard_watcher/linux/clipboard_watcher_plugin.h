// The clipboard-change watcher plug-in.
//
// Its channels are described in clipboard_watcher/clipboard_watcher_channel.h.
//
// The calls to the app travel on a channel of their own: one channel name has
// one handler in the process, and the plug-in's handler holds the first.
//
// The plug-in asks the X server for XFixes selection-owner notifications on
// the host's top-level window. They reach it through the host's native event
// filter, which drops repeated notifications of one change (the same owner
// and owner timestamp) before the engine's hook offers them to the plug-ins.
#pragma once

#include "plugins/clipboard_watcher/clipboard_watcher_channel.h"

namespace quillet::engine {
class PluginRegistrar;
}

namespace quillet::plugins {

void registerClipboardWatcherPlugin(engine::PluginRegistrar* registrar);

}  // namespace quillet::plugins
