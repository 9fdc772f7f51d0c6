// Sends the window an XFixes selection-owner notification for CLIPBOARD, as
// the X server would, with the given owner and owner timestamp:
//   send_selection_notify <window> <owner> <timestamp>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  Display* display = XOpenDisplay(nullptr);
  int eventBase = 0, errorBase = 0;
  if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase)) return 1;
  XEvent event{};
  auto& notify = reinterpret_cast<XFixesSelectionNotifyEvent&>(event);
  notify.type = eventBase + XFixesSelectionNotify;
  notify.display = display;
  notify.window = std::strtoul(argv[1], nullptr, 0);
  notify.subtype = XFixesSetSelectionOwnerNotify;
  notify.owner = std::strtoul(argv[2], nullptr, 0);
  notify.selection = XInternAtom(display, "CLIPBOARD", False);
  notify.timestamp = CurrentTime;
  notify.selection_timestamp = std::strtoul(argv[3], nullptr, 0);
  const Status sent = XSendEvent(display, notify.window, False, 0, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
