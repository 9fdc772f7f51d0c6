// Translating the app's description of a hot key into Windows terms.
//
// The app names a key by its Qt key code (the value its toolkit uses) and
// its modifiers by name; the same keys as the X11 version offers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::plugins {

// The virtual-key code for a Qt key code: letters, digits, F1-F24, space and
// the common editing and navigation keys. 0 for keys the plug-in does not
// offer.
unsigned virtualKeyForQtKey(std::int64_t qtKey);

// MOD_ALT, MOD_CONTROL, MOD_SHIFT or MOD_WIN for "alt", "control", "shift"
// or "meta"; nothing for any other name.
std::optional<unsigned> hotKeyModifier(const std::string& name);

}  // namespace quillet::plugins
