// The look of the screen's pop-up menus (the main menu and a row's context
// menu): items 48 pixels high, an icon 16 pixels from the start edge and its
// label 8 pixels after it (an item without an icon starts its label where the
// icon would be). The colours are the menu roles of the theme's clip list
// style (Theme::clipList).
#pragma once

class QMenu;

namespace quillet {

inline constexpr int kPopupMenuItemHeight = 48;
inline constexpr int kPopupMenuIconSize = 18;
inline constexpr int kPopupMenuIconGap = 8;

void stylePopupMenu(QMenu* menu);

}  // namespace quillet
