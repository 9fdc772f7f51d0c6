// Translating the app's description of a hot key into X11 terms.
//
// The app names a key by its Qt key code (Qt::Key, the value the app's
// toolkit uses) and its modifiers by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::plugins {

// The X keysym for a Qt key code: letters, digits, F1-F24, space and the
// common editing and navigation keys. 0 for keys the hot-key plug-in does not
// offer.
unsigned long keysymForQtKey(int qtKey);

// The X modifier mask of "alt", "control", "shift" or "meta" (the Super/
// Windows key); nothing for any other name.
std::optional<std::uint16_t> modifierMask(const std::string& name);

// The modifiers that decide whether a key event matches a grab; the lock
// modifiers (Caps Lock, Num Lock) are not among them.
inline constexpr std::uint16_t kHotKeyModifiers = (1 << 0) | (1 << 2) | (1 << 3) | (1 << 6);

}  // namespace quillet::plugins
