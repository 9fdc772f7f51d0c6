// Reading the CLIPBOARD selection of another program, with time limits.
//
// Qt's QClipboard waits for an owner on its own terms and cannot tell "the
// owner did not answer" from "there is no data", but the app retries exactly
// on the first. This reader has its own X connection and window, so it can
// wait synchronously on the main thread (Qt's event loop holds none of its
// events), handles the INCR protocol for large data and gives up when the
// owner stays silent too long or the read runs past its deadline: an owner
// that trickles its data piece by piece must not hold the caller for ever.
//
// A read that is given up is abandoned for good: its window goes, so that
// whatever the owner still sends cannot mix with the next read (the owner
// learns of it from the window's end, as from any requestor that quits).
#pragma once

#include <QStringList>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

namespace quillet::host {

class X11SelectionReader {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Result {
    Ok,        // the data, possibly empty
    NoData,    // the owner refused the target, or the data exceeds the limit
    TimedOut,  // the owner was silent too long, the deadline passed, or there
               // is no X server
  };

  // silence: how long the owner may stay silent, for its answer and for
  // each piece of an INCR transfer.
  explicit X11SelectionReader(std::chrono::milliseconds silence);
  ~X11SelectionReader();
  X11SelectionReader(const X11SelectionReader&) = delete;
  X11SelectionReader& operator=(const X11SelectionReader&) = delete;

  // Whether CLIPBOARD has an owner at all.
  bool hasOwner();

  // The targets the owner offers (its TARGETS).
  Result targets(QStringList& names, Clock::time_point deadline);

  // The data of target. Data longer than limit bytes is not read (NoData).
  // The whole transfer ends by the deadline, whatever the owner does.
  Result read(const char* target, std::size_t limit, std::vector<std::uint8_t>& data,
              Clock::time_point deadline);

 private:
  bool open();
  void createWindow();
  // Gives up the transfer in progress (see the file comment).
  void abandon();
  template <typename Predicate>
  bool waitForEvent(Predicate matches, void* event, Clock::time_point deadline);
  // Asks the owner for target; false when it did not answer in time.
  bool convert(unsigned long target, Clock::time_point deadline);
  Result transfer(unsigned long target, std::size_t limit, std::vector<std::uint8_t>& data,
                  Clock::time_point deadline);

  std::chrono::milliseconds silence_;
  Display* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long clipboard_ = 0;
  unsigned long property_ = 0;
  unsigned long incr_ = 0;
  bool refused_ = false;  // the owner answered that it cannot give the target
};

}  // namespace quillet::host
