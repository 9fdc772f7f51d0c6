// A CLIPBOARD owner that keeps its requestors waiting, as a hung or a very
// slow program does. It takes the selection, prints "owned" and serves until
// it is killed:
//   slow_owner silent         never answers a request;
//   slow_owner trickle <ms>   offers image/png and sends a small PNG through
//                             INCR one byte at a time, each piece <ms> after
//                             the requestor took the last one: never silent
//                             for long, but a transfer takes minutes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// A 1 x 1 PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
    0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The one INCR transfer in progress.
struct Transfer {
  bool active = false;
  Window requestor = 0;
  Atom property = 0;
  std::size_t sent = 0;
  bool taken = false;  // the requestor deleted the last piece
  Clock::time_point next;
};

Transfer transfer;

// A requestor that went away makes its window unknown: that ends its
// transfer, not this program.
int ignoreErrors(Display*, XErrorEvent*) {
  transfer.active = false;
  return 0;
}

void answer(Display* display, const XSelectionRequestEvent& request, Atom property) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = property;
  reply.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, 0, &reply);
  XFlush(display);
}

void trickle(Display* display, std::chrono::milliseconds interval) {
  const Atom targetsAtom = XInternAtom(display, "TARGETS", False);
  const Atom pngAtom = XInternAtom(display, "image/png", False);
  const Atom incrAtom = XInternAtom(display, "INCR", False);
  XSetErrorHandler(ignoreErrors);
  for (;;) {
    int wait = -1;
    if (transfer.active && transfer.taken) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(transfer.next - Clock::now());
      wait = left.count() > 0 ? int(left.count()) : 0;
    }
    if (XPending(display) == 0) {
      pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
      poll(&descriptor, 1, wait);
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        if (request.target == targetsAtom) {
          const Atom offered[] = {targetsAtom, pngAtom};
          XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                          PropModeReplace, reinterpret_cast<const unsigned char*>(offered), 2);
          answer(display, request, request.property);
        } else if (request.target == pngAtom && !transfer.active) {
          XSelectInput(display, request.requestor, PropertyChangeMask | StructureNotifyMask);
          const long size = sizeof kPng;
          XChangeProperty(display, request.requestor, request.property, incrAtom, 32,
                          PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
          transfer = {true, request.requestor, request.property, 0, false, {}};
          answer(display, request, request.property);
        } else {
          answer(display, request, None);
        }
      } else if (event.type == PropertyNotify && transfer.active &&
                 event.xproperty.window == transfer.requestor &&
                 event.xproperty.atom == transfer.property &&
                 event.xproperty.state == PropertyDelete) {
        transfer.taken = true;
        transfer.next = Clock::now() + interval;
      } else if (event.type == DestroyNotify && event.xdestroywindow.window == transfer.requestor) {
        transfer.active = false;
      }
    }
    if (transfer.active && transfer.taken && Clock::now() >= transfer.next) {
      // One byte, or the empty piece that ends the transfer.
      const int length = transfer.sent < sizeof kPng ? 1 : 0;
      XChangeProperty(display, transfer.requestor, transfer.property, pngAtom, 8, PropModeReplace,
                      kPng + transfer.sent, length);
      XFlush(display);
      transfer.sent += std::size_t(length);
      transfer.taken = false;
      if (length == 0) transfer.active = false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool trickling = argc == 3 && std::strcmp(argv[1], "trickle") == 0;
  if (!trickling && !(argc == 2 && std::strcmp(argv[1], "silent") == 0)) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  XSync(display, False);
  if (XGetSelectionOwner(display, clipboard) != window) return 1;
  std::printf("owned\n");
  std::fflush(stdout);
  if (trickling) trickle(display, std::chrono::milliseconds(std::atoi(argv[2])));
  for (;;) pause();
}
