// Where the pop-up window goes when it is opened from the tray.
//
// The pop-up sits next to the tray icon, on the side of the screen's centre,
// and is kept whole inside the monitor's work area with a small margin. The
// Windows host works in physical pixels and passes the monitor's dpi; the X11
// host works in Qt's device-independent pixels and passes 96.
#pragma once

#include <optional>

namespace quillet::host {

// A screen rectangle; right and bottom are exclusive.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const ScreenRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
};

// The pop-up's size in 96-dpi units and its distance to the work area's edge.
constexpr int kPopupWidth = 360;
constexpr int kPopupHeight = 700;
constexpr int kPopupMargin = 6;

// a * b / c rounded to the nearest integer (halves away from zero), computed
// without intermediate overflow; -1 when c is 0.
int mulDiv(int a, int b, int c);

// The rectangle the pop-up is placed against: the tray icon's rectangle when
// there is a non-empty one, else the 1 x 1 rectangle at the point.
ScreenRect trayAnchor(const std::optional<ScreenRect>& iconRect, int x, int y);

// The pop-up's rectangle for the anchor inside the work area at the given
// dpi, or nothing when the work area cannot hold it (less than two margins
// wide or high).
std::optional<ScreenRect> placePopupNearTray(const ScreenRect& anchor, const ScreenRect& work,
                                             int dpi);

}  // namespace quillet::host
