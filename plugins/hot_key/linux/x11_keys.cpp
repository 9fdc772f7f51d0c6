/*
 * Maps the app's Qt key codes and modifier names to X keysyms and modifier masks. Letters, digits
 * and function keys are translated by offset from the first of their range and other keys one by
 * one. Anything else gives 0 or nothing.
 */
#include "plugins/hot_key/linux/x11_keys.h"

#include <Qt>

// After Qt: X.h defines macros (None) that Qt's headers use as names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace quillet::plugins {

unsigned long keysymForQtKey(int qtKey) {
  // Relies on both code sets running in the same order: Qt::Key_C gives XK_a + 2, the keysym of
  // lowercase c.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return XK_a + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return XK_0 + (qtKey - Qt::Key_0);
  // Qt::Key_F5 gives XK_F1 + 4.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return XK_F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Space:
      return XK_space;
    case Qt::Key_Escape:
      return XK_Escape;
    case Qt::Key_Tab:
      return XK_Tab;
    case Qt::Key_Backspace:
      return XK_BackSpace;
    case Qt::Key_Return:
      return XK_Return;
    // Enter maps to the keypad's key, which is a different keysym from Return's.
    case Qt::Key_Enter:
      return XK_KP_Enter;
    case Qt::Key_Insert:
      return XK_Insert;
    case Qt::Key_Delete:
      return XK_Delete;
    case Qt::Key_Home:
      return XK_Home;
    case Qt::Key_End:
      return XK_End;
    case Qt::Key_PageUp:
      return XK_Prior;
    case Qt::Key_PageDown:
      return XK_Next;
    case Qt::Key_Left:
      return XK_Left;
    case Qt::Key_Right:
      return XK_Right;
    case Qt::Key_Up:
      return XK_Up;
    case Qt::Key_Down:
      return XK_Down;
    case Qt::Key_Print:
      return XK_Print;
    case Qt::Key_Pause:
      return XK_Pause;
    default:
      return 0;
  }
}

std::optional<std::uint16_t> modifierMask(const std::string& name) {
  if (name == "alt") return Mod1Mask;
  if (name == "control") return ControlMask;
  if (name == "shift") return ShiftMask;
  if (name == "meta") return Mod4Mask;
  return std::nullopt;
}

}  // namespace quillet::plugins
