/*
 * Scales the pop-up's 96-dpi size and margin to the monitor's dpi with rounded integer arithmetic.
 * It picks the anchor from the tray icon's rectangle or the click point, puts the pop-up on the
 * screen-centre side of it, then clamps it inside the work area.
 */
#include "host/common/popup_placement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace quillet::host {

int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = std::int64_t(a) * b;
  const bool negative = (product < 0) != (c < 0);
  // Adding half the divisor before dividing rounds the magnitude. mulDiv(5, 144, 96) is (720 + 48)
  // / 96 = 8, which is 7.5 rounded up.
  const std::int64_t magnitude =
      (std::llabs(product) + std::llabs(std::int64_t(c)) / 2) / std::llabs(std::int64_t(c));
  return int(negative ? -magnitude : magnitude);
}

ScreenRect trayAnchor(const std::optional<ScreenRect>& iconRect, int x, int y) {
  if (iconRect && !iconRect->isEmpty()) return *iconRect;
  return ScreenRect{x, y, x + 1, y + 1};
}

std::optional<ScreenRect> placePopupNearTray(const ScreenRect& anchor, const ScreenRect& work,
                                             int dpi) {
  const int margin = mulDiv(kPopupMargin, dpi, 96);
  // The size shrinks to what the work area holds less two margins: at 96 dpi, a 600-high work area
  // gives min(588, 700) = 588.
  const int width = std::min(work.width() - 2 * margin, mulDiv(kPopupWidth, dpi, 96));
  const int height = std::min(work.height() - 2 * margin, mulDiv(kPopupHeight, dpi, 96));
  if (width <= 0 || height <= 0) return std::nullopt;

  // Below an icon in the upper half (a taskbar at the top), else above it.
  int y = anchor.top < work.top + work.height() / 2 ? anchor.bottom + margin
                                                    : anchor.top - height - margin;
  // A taskbar at the side: centred on the icon vertically.
  if (anchor.right <= work.left || anchor.left >= work.right) y = anchor.top - height / 2;
  int x = anchor.right - width;

  // Clamping comes after the side rules, so any anchor, even one outside the work area, yields a
  // pop-up a margin inside every edge; the earlier width and height checks keep the allowed range
  // non-empty.
  if (x > work.right - width - margin)
    x = work.right - width - margin;
  else if (x < work.left + margin)
    x = work.left + margin;
  if (y > work.bottom - height - margin)
    y = work.bottom - height - margin;
  else if (y < work.top + margin)
    y = work.top + margin;

  return ScreenRect{x, y, x + width, y + height};
}

}  // namespace quillet::host
