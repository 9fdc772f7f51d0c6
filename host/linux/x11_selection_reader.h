// Reading the CLIPBOARD selection of another program, with time limits.
//
// Qt's QClipboard waits for an owner on its own terms and cannot tell "the
// owner did not answer" from "there is no data", but the app retries exactly
// on the first. This reader has its own X connection and window, so it can
// wait on any thread (Qt's event loop holds none of its events), handles the
// INCR protocol for large data and gives up when the owner stays silent too
// long or the read runs past its deadline: an owner that trickles its data
// piece by piece must not hold the caller for ever.
//
// A read that is given up is abandoned for good: its window goes, so that
// whatever the owner still sends cannot mix with the next read (the owner
// learns of it from the window's end, as from any requestor that quits).
//
// One read of the clipboard often takes several requests (TARGETS, then a
// target), and the owner may change in between: another owner would answer
// the next request, for a target it may never have offered. So a read of the
// clipboard begins with watchOwner(); from then on a new owner of CLIPBOARD
// ends every wait of the reader at once (TimedOut), and ownerChanged() tells
// the caller to drop what it read.
//
// A reader is used by one thread at a time; interrupt() alone may be called
// from any thread.
#pragma once

#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace quillet::host {

class X11SelectionReader {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Result {
    Ok,          // the data, possibly empty
    NoData,      // the owner refused the target
    TooLarge,    // the data exceeds the limit: told by the owner's INCR size
                 // claim before any of it was read, or found while reading
    Unanswered,  // the owner took no notice of the request: it stayed silent
                 // from the request on for as long as it may
    TimedOut,    // the owner fell silent in the middle of a transfer, the
                 // deadline passed, the read was interrupted, or there is no
                 // X server
  };

  // silence: how long the owner may stay silent, for its answer and for
  // each piece of an INCR transfer.
  explicit X11SelectionReader(std::chrono::milliseconds silence);
  ~X11SelectionReader();
  X11SelectionReader(const X11SelectionReader&) = delete;
  X11SelectionReader& operator=(const X11SelectionReader&) = delete;

  // Whether CLIPBOARD has an owner at all.
  bool hasOwner();

  // Begins a read of the clipboard: forgets the owner changes seen so far
  // and notes the current owner. Call it before the first request of each
  // read.
  void watchOwner();
  // Whether CLIPBOARD has had another owner since watchOwner(), as far as
  // the X server has told by now.
  bool ownerChanged();

  // The targets the owner offers (its TARGETS), at most 16,384 of them. The
  // names of the atoms come from the X server by the same deadline.
  Result targets(QStringList& names, Clock::time_point deadline);

  // The data of target. Data longer than limit bytes is not read
  // (TooLarge); the bytes are counted as they are in memory, where each item
  // of a 32-bit property is a C long. The whole transfer ends by the
  // deadline, whatever the owner does. On success data has room for a few
  // more bytes than it holds, so that a message header can be put before it
  // without a copy, and type (when given) names the type the owner gave the
  // data (for an INCR transfer, that of its pieces).
  Result read(const char* target, std::size_t limit, std::vector<std::uint8_t>& data,
              Clock::time_point deadline, std::string* type = nullptr);

  // Converts text of an encoding that Xlib knows besides UTF8_STRING and
  // STRING (COMPOUND_TEXT, or the locale's own multi-byte encoding) to UTF-8,
  // as Xlib's Xutf8TextPropertyToTextList does; the strings of a list stay
  // apart by their NUL bytes. False when Xlib cannot convert it.
  bool textToUtf8(const std::string& type, std::vector<std::uint8_t>& text);

  // Ends the wait of a read in progress at once (it gives TimedOut), and
  // every later wait, until clearInterrupt(). Safe from any thread.
  void interrupt();
  void clearInterrupt();

 private:
  bool open();
  void createWindow();
  // Gives up the transfer in progress (see the file comment).
  void abandon();
  // Takes the events that have come, noting owner changes and dropping the
  // rest (they belong to an earlier transfer).
  void dropPendingEvents();
  bool isOwnerChange(const void* event) const;
  enum class Wait {
    Arrived,
    Silent,  // the owner stayed silent for as long as it may
    Ended,   // the deadline, an interrupt or a new owner
  };
  template <typename Predicate>
  Wait waitForEvent(Predicate matches, void* event, Clock::time_point deadline);
  // Asks the owner for target; Ok once it answered (refused_ tells whether
  // it refused).
  Result convert(unsigned long target, Clock::time_point deadline);
  Result transfer(unsigned long target, std::size_t limit, std::vector<std::uint8_t>& data,
                  Clock::time_point deadline, unsigned long& type);

  std::chrono::milliseconds silence_;
  Display* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long clipboard_ = 0;
  unsigned long property_ = 0;
  unsigned long incr_ = 0;
  int fixesEventBase_ = -1;  // -1 without XFixes
  unsigned long watchedOwner_ = 0;
  bool ownerChanged_ = false;
  bool refused_ = false;  // the owner answered that it cannot give the target
  int wakeFd_ = -1;       // readable while interrupted
  std::atomic<bool> interrupted_{false};
};

}  // namespace quillet::host
