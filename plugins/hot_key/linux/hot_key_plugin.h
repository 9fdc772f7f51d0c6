// The global hot-key plug-in: keys that reach the app whichever program has
// the keyboard focus.
//
// Its channels are described in hot_key/hot_key_channel.h.
//
// A registration grabs the key on the root window (XGrabKey) for every state
// of Caps Lock and Num Lock; the key events arrive through the host's native
// event filter and the engine's hook.
#pragma once

#include "plugins/hot_key/hot_key_channel.h"

namespace quillet::engine {
class PluginRegistrar;
}

namespace quillet::plugins {

void registerHotKeyPlugin(engine::PluginRegistrar* registrar);

}  // namespace quillet::plugins
