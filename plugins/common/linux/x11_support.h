// The few X11 facts the plug-ins and the host share: Qt's own display
// connection, the XFixes selection-owner notification as it arrives in Qt's
// native event filter, and atoms by name.
//
// The plug-ins and the host talk to the X server over Qt's connection, so that
// the events they ask for arrive in Qt's event loop and pass the host's native
// event filter and the engine's hook like any other event.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

typedef struct _XDisplay Display;
struct xcb_connection_t;

namespace quillet::plugins::x11 {

// Qt's Xlib display and xcb connection; null when the application does not
// run on X11.
Display* display();
xcb_connection_t* connection();
// The root window of Qt's default screen; 0 without X11.
std::uint32_t rootWindow();

// The atom of that name (created when missing); 0 without X11.
std::uint32_t atom(const char* name);

// An XFixes SelectionNotify event as it travels on the wire (the layout of
// xcb_xfixes_selection_notify_event_t).
struct SelectionOwnerChange {
  std::uint8_t subtype;  // 0: a new owner was set
  std::uint32_t window;  // the window that asked for the notification
  std::uint32_t owner;   // the new owner, 0 when the selection has none
  std::uint32_t selection;
  std::uint32_t timestamp;
  std::uint32_t selectionTimestamp;  // when the owner took the selection
};

// The selection-owner change in a native event of Qt's event filter, or
// nothing when it is another event (or XFixes is missing).
std::optional<SelectionOwnerChange> selectionOwnerChange(std::string_view eventType, void* message);

// Asks for notifications (into the event loop) whenever the owner of
// selection is set, sent to window; enabled false stops them. Returns false
// without XFixes.
bool watchSelectionOwner(std::uint32_t window, std::uint32_t selection, bool enabled);

}  // namespace quillet::plugins::x11
