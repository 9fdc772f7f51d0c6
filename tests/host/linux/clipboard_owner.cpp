#include "tests/host/linux/clipboard_owner.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>

namespace quillet::test {

namespace {

// A requestor may go away in the middle of a transfer; what was sent to its
// window then fails on the server, which ends nothing here.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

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
  for (Window& window : windows_)
    window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSync(display_, False);
}

ClipboardOwner::~ClipboardOwner() {
  if (display_) XCloseDisplay(display_);
}

int ClipboardOwner::connectionNumber() const {
  return ConnectionNumber(display_);
}

bool ClipboardOwner::offer(std::vector<Target> targets) {
  offered_.clear();
  for (Target& target : targets)
    offered_.emplace_back(XInternAtom(display_, target.name.c_str(), False),
                          std::move(target.data));
  turn_ = 1 - turn_;
  XSetSelectionOwner(display_, clipboard_, windows_[turn_], CurrentTime);
  XFlush(display_);
  return XGetSelectionOwner(display_, clipboard_) == windows_[turn_];
}

void ClipboardOwner::answer(const XSelectionRequestEvent& request) {
  // Obsolete requestors name no property: the target's name serves.
  const Atom property = request.property == None ? request.target : request.property;
  const auto offered = offered_;
  if (beforeAnswer_) {
    char* name = XGetAtomName(display_, request.target);
    beforeAnswer_(name ? name : "");
    if (name) XFree(name);
  }
  if (request.target == targetsAtom_) {
    std::vector<long> names{long(targetsAtom_)};
    for (const auto& [atom, data] : offered) names.push_back(long(atom));
    XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(names.data()), int(names.size()));
    return notify(display_, request, property);
  }
  const auto found = std::find_if(offered.begin(), offered.end(),
                                  [&](const auto& entry) { return entry.first == request.target; });
  if (found == offered.end() && !unoffered_) return notify(display_, request, None);
  const auto shared = found != offered.end() ? found->second : unoffered_;
  const std::vector<unsigned char>& data = *shared;
  if (data.size() <= pieceBytes_) {
    XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                    data.data(), int(data.size()));
    return notify(display_, request, property);
  }
  // The announcement holds the size; the requestor's deletion of it asks for
  // the first piece.
  XSelectInput(display_, request.requestor, PropertyChangeMask | StructureNotifyMask);
  const long size = long(data.size());
  XChangeProperty(display_, request.requestor, property, incr_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  transfers_.push_back({.requestor = request.requestor,
                        .property = property,
                        .type = request.target,
                        .data = shared});
  notify(display_, request, property);
}

void ClipboardOwner::sendPiece(Transfer& transfer) {
  const std::size_t length = std::min(pieceBytes_, transfer.data->size() - transfer.sent);
  XChangeProperty(display_, transfer.requestor, transfer.property, transfer.type, 8,
                  PropModeReplace, transfer.data->data() + transfer.sent, int(length));
  transfer.sent += length;
  transfer.finished = length == 0;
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
  if (!display_ || XPending(display_) > 0) return;
  auto wait = atMost;
  if (const auto due = nextPieceDue())
    wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()),
                      std::chrono::milliseconds(0), atMost);
  pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
  poll(&descriptor, 1, int(wait.count()));
}

}  // namespace quillet::test
