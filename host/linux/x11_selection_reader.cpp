#include "host/linux/x11_selection_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quillet::host {

namespace {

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

// Room left after the data for the header of the message that carries it.
constexpr std::size_t kMessageHeadRoom = 16;

// The most 32-bit units one GetProperty may ask for: the server works out
// the byte count in 32 bits. No property comes near it (a request carries at
// most 16 MiB), so asking for that much takes a property whole.
constexpr std::size_t kMostUnitsAsked = (std::size_t(1) << 30) - 1;

// TARGETS lists atoms: C longs in memory.
constexpr std::size_t kMostTargets = 16384;

// Atom names asked of the server in one round trip.
constexpr std::size_t kNamesPerBatch = 1024;

}  // namespace

X11SelectionReader::X11SelectionReader(std::chrono::milliseconds silence)
    : silence_(silence), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

X11SelectionReader::~X11SelectionReader() {
  if (display_) {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  if (wakeFd_ >= 0) close(wakeFd_);
}

void X11SelectionReader::interrupt() {
  interrupted_ = true;
  const std::uint64_t one = 1;
  if (wakeFd_ >= 0) [[maybe_unused]]
    const auto written = write(wakeFd_, &one, sizeof one);
}

void X11SelectionReader::clearInterrupt() {
  interrupted_ = false;
  std::uint64_t count = 0;
  if (wakeFd_ >= 0) [[maybe_unused]]
    const auto taken = ::read(wakeFd_, &count, sizeof count);
}

bool X11SelectionReader::open() {
  if (display_) return true;
  display_ = XOpenDisplay(nullptr);
  if (!display_) return false;
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  property_ = XInternAtom(display_, "QUILLET_SELECTION", False);
  incr_ = XInternAtom(display_, "INCR", False);
  int errorBase = 0;
  if (!XFixesQueryExtension(display_, &fixesEventBase_, &errorBase)) fixesEventBase_ = -1;
  createWindow();
  return true;
}

void X11SelectionReader::createWindow() {
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display_, window_, PropertyChangeMask);
  if (fixesEventBase_ >= 0)
    XFixesSelectSelectionInput(display_, window_, clipboard_,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
}

void X11SelectionReader::abandon() {
  XDestroyWindow(display_, window_);
  createWindow();
  dropPendingEvents();  // the old window's events are nobody's now
}

bool X11SelectionReader::isOwnerChange(const void* event) const {
  const auto& e = *static_cast<const XEvent*>(event);
  return fixesEventBase_ >= 0 && e.type == fixesEventBase_ + XFixesSelectionNotify &&
         reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).selection == clipboard_;
}

void X11SelectionReader::dropPendingEvents() {
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (isOwnerChange(&event)) ownerChanged_ = true;
  }
}

bool X11SelectionReader::hasOwner() {
  return open() && XGetSelectionOwner(display_, clipboard_) != None;
}

void X11SelectionReader::watchOwner() {
  if (!open()) return;
  dropPendingEvents();
  ownerChanged_ = false;
  watchedOwner_ = XGetSelectionOwner(display_, clipboard_);
}

bool X11SelectionReader::ownerChanged() {
  if (!open()) return false;
  dropPendingEvents();
  // Without XFixes, a new owner window is all there is to see.
  return ownerChanged_ || XGetSelectionOwner(display_, clipboard_) != watchedOwner_;
}

template <typename Predicate>
X11SelectionReader::Wait X11SelectionReader::waitForEvent(Predicate matches, void* out,
                                                          Clock::time_point deadline) {
  XEvent& event = *static_cast<XEvent*>(out);
  const Clock::time_point silentFrom = Clock::now() + silence_;
  const Clock::time_point until = std::min(silentFrom, deadline);
  for (;;) {
    while (XPending(display_) > 0) {
      XNextEvent(display_, &event);
      if (isOwnerChange(&event)) ownerChanged_ = true;
      if (matches(event)) return Wait::Arrived;
    }
    // What a new owner would send is no longer wanted.
    if (interrupted_ || ownerChanged_) return Wait::Ended;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return until == silentFrom ? Wait::Silent : Wait::Ended;
    pollfd descriptors[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(descriptors, wakeFd_ >= 0 ? 2 : 1, int(left.count())) < 0 && errno != EINTR)
      return Wait::Ended;
  }
}

X11SelectionReader::Result X11SelectionReader::convert(unsigned long target,
                                                       Clock::time_point deadline) {
  // Events of an earlier transfer must not be taken for this one.
  dropPendingEvents();
  XDeleteProperty(display_, window_, property_);
  XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
  XFlush(display_);
  XEvent event;
  switch (waitForEvent(
      [&](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == window_ &&
               e.xselection.selection == clipboard_;
      },
      &event, deadline)) {
    case Wait::Arrived:
      refused_ = event.xselection.property == None;
      return Result::Ok;
    case Wait::Silent:
      return Result::Unanswered;
    case Wait::Ended:
      break;
  }
  return Result::TimedOut;
}

X11SelectionReader::Result X11SelectionReader::read(const char* target, std::size_t limit,
                                                    std::vector<std::uint8_t>& data,
                                                    Clock::time_point deadline, std::string* type) {
  data.clear();
  refused_ = false;
  if (!open()) return Result::TimedOut;
  unsigned long dataType = None;
  Result result;
  try {
    result = transfer(XInternAtom(display_, target, False), limit, data, deadline, dataType);
  } catch (...) {
    // The owner may go on sending into the window: it must not reach the
    // next read.
    data = {};
    abandon();
    throw;
  }
  if (result != Result::Ok) {
    data = {};
    // A refusal ends the exchange; anything else may leave the owner sending.
    if (!refused_) abandon();
    return result;
  }
  if (type) {
    type->clear();
    if (dataType != None)
      if (char* name = XGetAtomName(display_, dataType)) {
        *type = name;
        XFree(name);
      }
  }
  return result;
}

X11SelectionReader::Result X11SelectionReader::transfer(unsigned long target, std::size_t limit,
                                                        std::vector<std::uint8_t>& data,
                                                        Clock::time_point deadline,
                                                        unsigned long& dataType) {
  if (const Result answer = convert(target, deadline); answer != Result::Ok) return answer;
  if (refused_) return Result::NoData;

  // Takes the whole property in one request and deletes it (which also asks
  // an INCR owner for the next piece); the request asks for a little more
  // than room holds, so that larger data shows without being read. Gives
  // false when the data, as Xlib hands it out, does not fit into room.
  unsigned long type = 0;
  auto takeProperty = [&](std::vector<std::uint8_t>& into, std::size_t room, bool& empty) {
    unsigned long items = 0, after = 0;
    int format = 0;
    unsigned char* bytes = nullptr;
    XGetWindowProperty(display_, window_, property_, 0,
                       long(std::min(room / 4 + 1, kMostUnitsAsked)), True, AnyPropertyType, &type,
                       &format, &items, &after, &bytes);
    XData owned(bytes);
    const std::size_t size = items * itemBytes(format);
    if (after != 0 || size > room) return false;
    empty = items == 0;
    if (bytes && items) into.insert(into.end(), bytes, bytes + size);
    XFlush(display_);
    return true;
  };

  // The first value is the data or, whatever the limit, an INCR announcement
  // of one item.
  bool empty = false;
  std::vector<std::uint8_t> first;
  if (!takeProperty(first, std::max(limit, sizeof(long)), empty)) return Result::TooLarge;
  if (type != incr_) {
    if (first.size() > limit) return Result::TooLarge;
    dataType = type;
    data.reserve(first.size() + kMessageHeadRoom);
    data.insert(data.end(), first.begin(), first.end());
    return Result::Ok;
  }
  // INCR: the announcement (now deleted, which starts the transfer) may hold
  // a lower bound of the size: one over the limit ends the read before a
  // byte of the data comes. Without one the buffer is reserved up to the
  // limit: pages that are never written cost nothing, while a buffer that
  // grows with the pieces copies the data again and again into fresh memory.
  std::size_t expected = limit;
  if (first.size() == sizeof(unsigned long)) {
    const unsigned long bound = *reinterpret_cast<const unsigned long*>(first.data());
    if (bound > limit) return Result::TooLarge;
    if (bound != 0) expected = bound;
  }
  data.reserve(expected + kMessageHeadRoom);
  // Every piece arrives as a new value of the property; an empty one ends it.
  for (;;) {
    XEvent event;
    const Wait arrived = waitForEvent(
        [&](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == window_ &&
                 e.xproperty.atom == property_ && e.xproperty.state == PropertyNewValue;
        },
        &event, deadline);
    if (arrived != Wait::Arrived) return Result::TimedOut;
    if (!takeProperty(data, limit - std::min(limit, data.size()), empty)) return Result::TooLarge;
    if (dataType == None) dataType = type;
    if (empty) return Result::Ok;
  }
}

X11SelectionReader::Result X11SelectionReader::targets(QStringList& names,
                                                       Clock::time_point deadline) {
  names.clear();
  std::vector<std::uint8_t> data;
  const Result result = read("TARGETS", kMostTargets * sizeof(long), data, deadline);
  if (result != Result::Ok) return result;
  std::vector<Atom> atoms(data.size() / sizeof(long));
  std::memcpy(atoms.data(), data.data(), atoms.size() * sizeof(long));
  std::erase(atoms, Atom(None));
  // A round trip for each name would make a long list take far longer than
  // any deadline on a slow link to the server; in batches it takes a few,
  // and the deadline and an interrupt are looked at between them. An atom
  // that names nothing just has no name (its error goes to the program's
  // error handler).
  std::vector<char*> batch;
  for (std::size_t first = 0; first < atoms.size(); first += kNamesPerBatch) {
    if (interrupted_ || Clock::now() >= deadline) {
      names.clear();
      return Result::TimedOut;
    }
    batch.assign(std::min(kNamesPerBatch, atoms.size() - first), nullptr);
    XGetAtomNames(display_, atoms.data() + first, int(batch.size()), batch.data());
    for (char* name : batch)
      if (name) {
        names << QString::fromLatin1(name);
        XFree(name);
      }
  }
  return Result::Ok;
}

bool X11SelectionReader::textToUtf8(const std::string& type, std::vector<std::uint8_t>& text) {
  if (text.empty()) return true;
  if (!open()) return false;
  XTextProperty property{};
  property.value = text.data();
  property.encoding = XInternAtom(display_, type.c_str(), False);
  property.format = 8;
  property.nitems = text.size();
  char** list = nullptr;
  int count = 0;
  // A positive status counts characters that had no equivalent and became
  // the locale's default string: the text is still there.
  if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) < 0) return false;
  std::size_t size = kMessageHeadRoom + std::size_t(count);
  for (int i = 0; i < count; ++i) size += std::strlen(list[i]);
  std::vector<std::uint8_t> utf8;
  utf8.reserve(size);
  for (int i = 0; i < count; ++i) {
    if (i > 0) utf8.push_back(0);
    utf8.insert(utf8.end(), list[i], list[i] + std::strlen(list[i]));
  }
  if (list) XFreeStringList(list);
  text = std::move(utf8);
  return true;
}

}  // namespace quillet::host
