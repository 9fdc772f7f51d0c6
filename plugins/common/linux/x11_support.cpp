/*
 * Gives the plug-ins and the host X11 access over Qt's own connection. The display and the xcb
 * connection come from Qt's QX11Application interface and are null off X11. XFixes presence and
 * its event base are queried once and cached. selectionOwnerChange uses the cached base to pick
 * notifications out of xcb events and copies them in wire layout; watchSelectionOwner subscribes
 * or unsubscribes a window.
 */
#include "plugins/common/linux/x11_support.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>

#include <cstring>

namespace quillet::plugins::x11 {

namespace {

QNativeInterface::QX11Application* x11App() {
  auto* app = qGuiApp;
  return app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

struct XFixesInfo {
  bool present = false;
  int eventBase = 0;
};

const XFixesInfo& xfixes() {
  // Computed at the first call only: if no display exists then, present stays false for the rest
  // of the process.
  static const XFixesInfo info = [] {
    XFixesInfo result;
    int errorBase = 0;
    if (Display* dpy = display())
      result.present = XFixesQueryExtension(dpy, &result.eventBase, &errorBase) == True;
    return result;
  }();
  return info;
}

// xcb_xfixes_selection_notify_event_t, spelled out: the xcb-xfixes headers are
// not needed for one fixed 32-byte wire event.
struct WireSelectionNotify {
  std::uint8_t responseType;
  std::uint8_t subtype;
  std::uint16_t sequence;
  std::uint32_t window;
  std::uint32_t owner;
  std::uint32_t selection;
  std::uint32_t timestamp;
  std::uint32_t selectionTimestamp;
  std::uint8_t pad[8];
};
static_assert(sizeof(WireSelectionNotify) == 32);

}  // namespace

Display* display() {
  auto* app = x11App();
  return app ? app->display() : nullptr;
}

xcb_connection_t* connection() {
  auto* app = x11App();
  return app ? app->connection() : nullptr;
}

std::uint32_t rootWindow() {
  Display* dpy = display();
  return dpy ? std::uint32_t(DefaultRootWindow(dpy)) : 0;
}

std::uint32_t atom(const char* name) {
  Display* dpy = display();
  return dpy ? std::uint32_t(XInternAtom(dpy, name, False)) : 0;
}

std::optional<SelectionOwnerChange> selectionOwnerChange(std::string_view eventType,
                                                         void* message) {
  if (eventType != "xcb_generic_event_t" || message == nullptr || !xfixes().present)
    return std::nullopt;
  const auto* generic = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event another client sent with SendEvent.
  if ((generic->response_type & 0x7f) != xfixes().eventBase + XFixesSelectionNotify)
    return std::nullopt;
  WireSelectionNotify wire;
  // memcpy reads the 32 bytes without assuming anything about the alignment or aliasing of the
  // event buffer.
  std::memcpy(&wire, message, sizeof wire);
  return SelectionOwnerChange{wire.subtype,   wire.window,    wire.owner,
                              wire.selection, wire.timestamp, wire.selectionTimestamp};
}

bool watchSelectionOwner(std::uint32_t window, std::uint32_t selection, bool enabled) {
  Display* dpy = display();
  if (dpy == nullptr || !xfixes().present || window == 0) return false;
  XFixesSelectSelectionInput(dpy, window, selection,
                             enabled ? XFixesSetSelectionOwnerNotifyMask : 0);
  // XFlush sends the request at once instead of leaving it in Xlib's output buffer.
  XFlush(dpy);
  return true;
}

}  // namespace quillet::plugins::x11
