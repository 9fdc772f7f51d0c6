#include "engine/windows/dpi.h"

#include <shellscalingapi.h>

namespace quillet::engine::windows {

UINT dpiForMonitor(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  if (monitor && SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x != 0) return x;
  // A system without per-monitor dpi: the system dpi.
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? UINT(dpi) : 96;
}

}  // namespace quillet::engine::windows
