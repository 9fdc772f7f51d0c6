// What the host window of quillet_desk.exe does, seen from the scripted app
// module in the same process, for the tests: its showing, hiding and
// activation (a hook on the messages sent to the main thread's windows), and
// every call it makes to Shell_NotifyIconW, with the icon named by its
// resource number (the program's import of that function is redirected
// through the observer, which passes each call on unchanged).
#pragma once

#include <functional>

#include "engine/codec/value.h"

namespace quillet::test {

// Starts observing; call once, on the main thread, before the host adds its
// tray icon. Each observation goes to report as a map with "event" and
// "ticks" (QueryPerformanceCounter), on the main thread:
//   "shown", "hidden", "activated", "deactivated"  (the window "QuilletTrayPopup")
//   "trayEvent" with "code": the tray icon's event (the low word of lParam of
//           the callback message WM_APP + 1) once the host handled it
//   "tray"  with "message" (NIM_*), "icon" (the icon's resource number in the
//           program, 0 when the call sets no icon or another one) and "ok"
void observeHost(std::function<void(codec::Map)> report);

// Posts message to the host window right after the host next shows the tray
// icon image of that resource number (before the message loop's next turn).
void postWhenTrayIconShown(int resource, unsigned message);

}  // namespace quillet::test
