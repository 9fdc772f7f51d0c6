// The settings screen's own colours, in one place. Sizes are written where
// the building block that uses them is made (settings_blocks.h says which).
#pragma once

#include <QColor>

namespace quillet::settings_style {

inline const QColor kCard{0xFF, 0xFF, 0xFF};
inline const QColor kCardBorder{0xE3, 0xE3, 0xE6};
inline const QColor kTile{0xF0, 0xF0, 0xF2};            // the icon tile of a row
inline const QColor kTileIcon{0x6E, 0x6E, 0x73};        // grey icons
inline const QColor kTitle{0x1C, 0x1C, 0x1E};           // dark titles
inline const QColor kMuted{0x6E, 0x6E, 0x73};           // subtitles, notes
inline const QColor kSelectedTab{0xE8, 0xE8, 0xEA};     // the selected tab's fill
inline const QColor kHoverTab{0x00, 0x00, 0x00, 0x0F};  // hover and focus tint
inline const QColor kStrip{0xEE, 0xEE, 0xF0};           // the narrow segmented strip
inline const QColor kButtonBorder{0xD8, 0xD8, 0xDC};
inline const QColor kTintedButton{0xF0, 0xF0, 0xF2};  // the About card's link button

}  // namespace quillet::settings_style
