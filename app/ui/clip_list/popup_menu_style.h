// The look of the screen's pop-up menus (the main menu and a row's context
// menu): items 48 pixels high on white, an icon 16 pixels from the start edge
// and its label 8 pixels after it.
#pragma once

class QMenu;

namespace quillet {

inline constexpr int kPopupMenuItemHeight = 48;
inline constexpr int kPopupMenuIconSize = 18;

void stylePopupMenu(QMenu* menu);

}  // namespace quillet
