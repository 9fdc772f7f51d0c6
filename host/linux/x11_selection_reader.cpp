#include "host/linux/x11_selection_reader.h"

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace quillet::host {

namespace {

using Clock = std::chrono::steady_clock;

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data) XFree(data);
  }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

// Bytes of one property item as Xlib hands them out: format 32 items are C
// longs in memory, whatever their size on the wire.
std::size_t itemBytes(int format) {
  return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
}

}  // namespace

X11SelectionReader::X11SelectionReader(std::chrono::milliseconds timeout) : timeout_(timeout) {
}

X11SelectionReader::~X11SelectionReader() {
  if (display_) {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
}

bool X11SelectionReader::open() {
  if (display_) return true;
  display_ = XOpenDisplay(nullptr);
  if (!display_) return false;
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display_, window_, PropertyChangeMask);
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  property_ = XInternAtom(display_, "QUILLET_SELECTION", False);
  incr_ = XInternAtom(display_, "INCR", False);
  return true;
}

bool X11SelectionReader::hasOwner() {
  return open() && XGetSelectionOwner(display_, clipboard_) != None;
}

template <typename Predicate>
bool X11SelectionReader::waitForEvent(Predicate matches, void* out) {
  XEvent& event = *static_cast<XEvent*>(out);
  const Clock::time_point deadline = Clock::now() + timeout_;
  for (;;) {
    while (XPending(display_) > 0) {
      XNextEvent(display_, &event);
      if (matches(event)) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
    if (poll(&descriptor, 1, int(left.count())) < 0 && errno != EINTR) return false;
  }
}

X11SelectionReader::Result X11SelectionReader::convert(unsigned long target, unsigned long& type,
                                                       int& format) {
  // Events of an earlier, abandoned transfer must not be taken for this one.
  XSync(display_, True);
  XDeleteProperty(display_, window_, property_);
  XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
  XFlush(display_);
  XEvent event;
  const bool answered = waitForEvent(
      [&](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == window_ &&
               e.xselection.selection == clipboard_;
      },
      &event);
  if (!answered) return Result::TimedOut;
  if (event.xselection.property == None) return Result::NoData;

  unsigned long items = 0, after = 0;
  unsigned char* probe = nullptr;
  if (XGetWindowProperty(display_, window_, property_, 0, 0, False, AnyPropertyType, &type, &format,
                         &items, &after, &probe) != Success)
    return Result::NoData;
  XData probeData(probe);
  return Result::Ok;
}

X11SelectionReader::Result X11SelectionReader::read(const char* target, std::size_t limit,
                                                    QByteArray& data) {
  data.clear();
  if (!open()) return Result::TimedOut;
  unsigned long type = 0;
  int format = 0;
  const Result converted = convert(XInternAtom(display_, target, False), type, format);
  if (converted != Result::Ok) return converted;

  // Takes the whole property (and deletes it, which also asks an INCR owner
  // for the next piece). Returns false when it does not fit the limit.
  auto takeProperty = [&](bool& empty) {
    unsigned long actualType = 0, items = 0, after = 0;
    int actualFormat = 0;
    unsigned char* probe = nullptr;
    XGetWindowProperty(display_, window_, property_, 0, 0, False, AnyPropertyType, &actualType,
                       &actualFormat, &items, &after, &probe);
    XData probeData(probe);
    if (std::size_t(data.size()) + after > limit) {
      XDeleteProperty(display_, window_, property_);
      XFlush(display_);
      return false;
    }
    unsigned char* bytes = nullptr;
    XGetWindowProperty(display_, window_, property_, 0, long((after + 3) / 4), True,
                       AnyPropertyType, &actualType, &actualFormat, &items, &after, &bytes);
    XData owned(bytes);
    empty = items == 0;
    if (bytes && items)
      data.append(reinterpret_cast<const char*>(bytes), qsizetype(items * itemBytes(actualFormat)));
    XFlush(display_);
    return true;
  };

  if (type != incr_) {
    bool empty = false;
    return takeProperty(empty) ? Result::Ok : Result::NoData;
  }
  // INCR: deleting the announcement starts the transfer; every piece arrives
  // as a new value of the property, and an empty piece ends it.
  XDeleteProperty(display_, window_, property_);
  XFlush(display_);
  for (;;) {
    XEvent event;
    const bool arrived = waitForEvent(
        [&](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == window_ &&
                 e.xproperty.atom == property_ && e.xproperty.state == PropertyNewValue;
        },
        &event);
    if (!arrived) return Result::TimedOut;
    bool empty = false;
    if (!takeProperty(empty)) return Result::NoData;
    if (empty) return Result::Ok;
  }
}

X11SelectionReader::Result X11SelectionReader::targets(QStringList& names) {
  names.clear();
  QByteArray data;
  const Result result = read("TARGETS", 64 * 1024, data);
  if (result != Result::Ok) return result;
  const auto* atoms = reinterpret_cast<const long*>(data.constData());
  const std::size_t count = std::size_t(data.size()) / sizeof(long);
  for (std::size_t i = 0; i < count; ++i) {
    if (atoms[i] == 0) continue;
    if (char* name = XGetAtomName(display_, Atom(atoms[i]))) {
      names << QString::fromLatin1(name);
      XFree(name);
    }
  }
  return Result::Ok;
}

}  // namespace quillet::host
