#include "engine/windows/dpi.h"

#include <shellscalingapi.h>

namespace quillet::engine::windows {

namespace {

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

// GetDpiForMonitor comes with Shcore.dll in Windows 8.1; looked up at run
// time, so that the program starts on Windows 7 and 8, which have neither.
// The library stays loaded for the life of the process.
GetDpiForMonitorFn monitorDpiQuery() {
  static const GetDpiForMonitorFn query = [] {
    HMODULE shcore = LoadLibraryW(L"Shcore.dll");
    return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  return query;
}

}  // namespace

UINT dpiForMonitor(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  const GetDpiForMonitorFn query = monitorDpiQuery();
  if (monitor && query && SUCCEEDED(query(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x != 0) return x;
  // A system without per-monitor dpi: the system dpi.
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? UINT(dpi) : 96;
}

}  // namespace quillet::engine::windows
