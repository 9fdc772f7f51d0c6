/*
 * Serves the CLIPBOARD from two hidden 1x1 windows on a connection of its own. offer interns the
 * targets' names and takes ownership from whichever window the last offer did not use. serve
 * drains queued events: a SelectionRequest goes to answer, which writes TARGETS, a whole property,
 * or an INCR announcement that registers a Transfer. A requestor's deletion of that property makes
 * the transfer's next piece due after pieceDelay. serve then sends the due pieces through
 * sendPiece, and waitForWork sleeps until there are events or the earliest piece is due, so the
 * caller is expected to alternate waitForWork and serve.
 */
#include "tests/host/linux/clipboard_owner.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillet::test {

namespace {

// A requestor may go away in the middle of a transfer; what was sent to its
// window then fails on the server, which ends nothing here.
int ignoreErrors(Display*, XErrorEvent*) {
  // Returning 0 makes Xlib go on after the error instead of exiting; XSetErrorHandler sets this
  // handler for every connection in the process.
  return 0;
}

// Sets the property to bytes of data in that format: for format 32, every 4
// bytes are one item, which Xlib takes as a C long.
void put(Display* display, Window window, Atom property, Atom type, int format,
         const unsigned char* data, std::size_t bytes) {
  if (format != 32) {
    XChangeProperty(display, window, property, type, format, PropModeReplace, data, int(bytes));
    return;
  }
  // Bytes past the last whole multiple of 4 are dropped: 10 bytes give 2 items. Each item is read
  // in host byte order and widened to long, because Xlib reads 32-bit property data from an array
  // of long.
  std::vector<long> items(bytes / 4);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint32_t item = 0;
    std::memcpy(&item, data + 4 * i, 4);
    items[i] = long(item);
  }
  XChangeProperty(display, window, property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}

// A property of None tells the requestor its conversion was refused; an event mask of 0 sends the
// event to the client that created the requestor window.
void notify(Display* display, const XSelectionRequestEvent& request, Atom property) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = property;
  reply.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, 0, &reply);
}

}  // namespace

ClipboardOwner::ClipboardOwner() : ClipboardOwner(Pacing{}) {}

ClipboardOwner::ClipboardOwner(Pacing pacing) : pacing_(pacing) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  XSetErrorHandler(ignoreErrors);
  // What GTK programs send at most in one property: the core request limit
  // (in 4-byte units) less room for the request's own fields.
  pieceBytes_ = pacing_.pieceBytes != 0 ? pacing_.pieceBytes
                                        : std::size_t(XMaxRequestSize(display_)) * 4 - 100;
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  targetsAtom_ = XInternAtom(display_, "TARGETS", False);
  incr_ = XInternAtom(display_, "INCR", False);
  // Two windows, so that offer can alternate between them.
  for (Window& window : windows_)
    window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  // Makes sure the windows exist on the server before an offer names one of them.
  XSync(display_, False);
}

ClipboardOwner::~ClipboardOwner() {
  if (display_) XCloseDisplay(display_);
}

int ClipboardOwner::connectionNumber() const {
  // Needs a connection (isConnected), since the macro reads through display_.
  return ConnectionNumber(display_);
}

bool ClipboardOwner::offer(std::vector<Target> targets) {
  // In one round trip: an owner may offer thousands.
  std::vector<char*> names;
  // The empty type is filled in before pointers into the strings are taken; name and type of
  // target i become atoms 2i and 2i+1.
  for (Target& target : targets) {
    if (target.type.empty()) target.type = target.name;
    names.push_back(target.name.data());
    names.push_back(target.type.data());
  }
  std::vector<Atom> atoms(names.size());
  XInternAtoms(display_, names.data(), int(names.size()), False, atoms.data());
  // Only later requests see the new list; running transfers hold their own shared data.
  offered_.clear();
  for (std::size_t i = 0; i < targets.size(); ++i)
    offered_.push_back({.target = atoms[2 * i],
                        .type = atoms[2 * i + 1],
                        .format = targets[i].format,
                        .answered = targets[i].answered,
                        .data = std::move(targets[i].data)});
  // turn_ goes 0, 1, 0, …, so each offer owns from the other window.
  turn_ = 1 - turn_;
  XSetSelectionOwner(display_, clipboard_, windows_[turn_], CurrentTime);
  XFlush(display_);
  // A round trip, so this reports the server's view after the request.
  return XGetSelectionOwner(display_, clipboard_) == windows_[turn_];
}

void ClipboardOwner::answer(const XSelectionRequestEvent& request) {
  // Obsolete requestors name no property: the target's name serves.
  const Atom property = request.property == None ? request.target : request.property;
  // Copied before the hook runs, so a hook that calls offer does not change what this request
  // gets.
  const auto offered = offered_;
  if (beforeAnswer_) {
    char* name = XGetAtomName(display_, request.target);
    beforeAnswer_(name ? name : "");
    if (name) XFree(name);
  }
  // TARGETS lists itself first, then the offered targets in order, then the alsoList atoms.
  if (request.target == targetsAtom_) {
    std::vector<long> names{long(targetsAtom_)};
    for (const Offered& entry : offered) names.push_back(long(entry.target));
    for (const Atom atom : alsoListed_) names.push_back(long(atom));
    XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(names.data()), int(names.size()));
    return notify(display_, request, property);
  }
  const auto found = std::find_if(offered.begin(), offered.end(), [&](const Offered& entry) {
    return entry.target == request.target;
  });
  // An unknown target is refused, unless unoffered data was set.
  if (found == offered.end() && !unoffered_) return notify(display_, request, None);
  // A target marked not answered gets no reply at all, so the requestor is left waiting.
  if (found != offered.end() && !found->answered) return;
  // Unoffered data goes with the target as its type and in format 8.
  const Offered answer =
      found != offered.end()
          ? *found
          : Offered{.target = request.target, .type = request.target, .data = unoffered_};
  const std::vector<unsigned char>& data = *answer.data;
  // With a server limit of 65535 units, pieceBytes_ is 65535 * 4 - 100 = 262040, and data of
  // exactly that size still goes in one property.
  if (data.size() <= pieceBytes_) {
    put(display_, request.requestor, property, answer.type, answer.format, data.data(),
        data.size());
    return notify(display_, request, property);
  }
  // The announcement holds the size; the requestor's deletion of it asks for
  // the first piece.
  XSelectInput(display_, request.requestor, PropertyChangeMask | StructureNotifyMask);
  // The announcement is one 32-bit item holding the size, or 0.
  const long size = pacing_.claimSize ? long(data.size()) : 0;
  XChangeProperty(display_, request.requestor, property, incr_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  // due starts unset, so the first piece waits for the requestor to delete the announcement.
  transfers_.push_back({.requestor = request.requestor,
                        .property = property,
                        .type = answer.type,
                        .format = answer.format,
                        .data = answer.data});
  notify(display_, request, property);
}

void ClipboardOwner::sendPiece(Transfer& transfer) {
  // Whole items only.
  const std::size_t itemBytes = transfer.format == 32 ? 4 : 1;
  // Rounds down to whole items but keeps at least one: for format 32, a pieceBytes_ of 10 gives 8
  // bytes and a pieceBytes_ of 3 gives 4.
  const std::size_t most = std::max(itemBytes, pieceBytes_ / itemBytes * itemBytes);
  const std::size_t length = std::min(most, transfer.data->size() - transfer.sent);
  put(display_, transfer.requestor, transfer.property, transfer.type, transfer.format,
      transfer.data->data() + transfer.sent, length);
  transfer.sent += length;
  // The zero-length piece that follows the last data ends the INCR transfer.
  transfer.finished = length == 0;
  // The next piece waits for the next deletion.
  transfer.due.reset();
}

void ClipboardOwner::serve() {
  if (!display_) return;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == SelectionRequest) {
      answer(event.xselectionrequest);
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
      // Matches on window and property both, since one requestor may run several transfers on
      // different properties.
      for (Transfer& transfer : transfers_)
        if (transfer.requestor == event.xproperty.window &&
            transfer.property == event.xproperty.atom)
          transfer.due = Clock::now() + pacing_.pieceDelay;
    } else if (event.type == DestroyNotify) {
      std::erase_if(transfers_, [&](const Transfer& transfer) {
        return transfer.requestor == event.xdestroywindow.window;
      });
    }
  }
  // With a pieceDelay of 0, the piece a deletion asked for goes out in this same call.
  const Clock::time_point now = Clock::now();
  for (Transfer& transfer : transfers_)
    if (transfer.due && *transfer.due <= now) sendPiece(transfer);
  std::erase_if(transfers_, [](const Transfer& transfer) { return transfer.finished; });
  XFlush(display_);
}

std::optional<ClipboardOwner::Clock::time_point> ClipboardOwner::nextPieceDue() const {
  std::optional<Clock::time_point> next;
  for (const Transfer& transfer : transfers_)
    if (transfer.due && (!next || *transfer.due < *next)) next = transfer.due;
  return next;
}

void ClipboardOwner::waitForWork(std::chrono::milliseconds atMost) {
  // Events that Xlib has already queued would not wake poll, so they return at once.
  if (!display_ || XPending(display_) > 0) return;
  auto wait = atMost;
  // Rounds up, so a piece due in 12.2 ms gives a 13 ms wait rather than a spin at 0; an overdue
  // piece clamps to 0.
  if (const auto due = nextPieceDue())
    wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()),
                      std::chrono::milliseconds(0), atMost);
  pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
  poll(&descriptor, 1, int(wait.count()));
}

}  // namespace quillet::test
