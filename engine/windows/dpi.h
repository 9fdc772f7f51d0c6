// The effective dpi of a monitor (96 at 100 % scaling), as the engine's
// per-monitor dpi query gives it to the host. Before Windows 8.1, which has
// no per-monitor dpi, and for no monitor: the system dpi.
#pragma once

#include <windows.h>

namespace quillet::engine::windows {

UINT dpiForMonitor(HMONITOR monitor);

}  // namespace quillet::engine::windows
