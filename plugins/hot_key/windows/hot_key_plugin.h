// The global hot-key plug-in, Windows version: keys that reach the app
// whichever program has the keyboard focus.
//
// Its channels are described in hot_key/hot_key_channel.h.
//
// A registration is a RegisterHotKey on the host's top-level window (one per
// distinct combination, shared by the identifiers that name it); WM_HOTKEY
// arrives through the engine's hook. Windows reports only the press: the
// release is found by watching the key's state on a short window timer.
#pragma once

#include "plugins/hot_key/hot_key_channel.h"

namespace quillet::engine::windows {
class PluginRegistrar;
}

namespace quillet::plugins {

void registerHotKeyPlugin(engine::windows::PluginRegistrar* registrar);

}  // namespace quillet::plugins
