// Reading the CLIPBOARD selection of another program, with a time-out.
//
// Qt's QClipboard waits for an owner on its own terms and cannot tell "the
// owner did not answer" from "there is no data", but the app retries exactly
// on the first. This reader has its own X connection and window, so it can
// wait synchronously on the main thread (Qt's event loop holds none of its
// events), handles the INCR protocol for large data and gives up when the
// owner stays silent for longer than the time-out.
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
  enum class Result {
    Ok,        // the data, possibly empty
    NoData,    // the owner refused the target, or the data exceeds the limit
    TimedOut,  // the owner did not answer in time, or there is no X server
  };

  // How long one wait for the owner may take: for its answer, and for each
  // piece of an INCR transfer.
  explicit X11SelectionReader(std::chrono::milliseconds timeout);
  ~X11SelectionReader();
  X11SelectionReader(const X11SelectionReader&) = delete;
  X11SelectionReader& operator=(const X11SelectionReader&) = delete;

  // Whether CLIPBOARD has an owner at all.
  bool hasOwner();

  // The targets the owner offers (its TARGETS).
  Result targets(QStringList& names);

  // The data of target. Data longer than limit bytes is not read (NoData).
  Result read(const char* target, std::size_t limit, std::vector<std::uint8_t>& data);

 private:
  bool open();
  template <typename Predicate>
  bool waitForEvent(Predicate matches, void* event);
  // Asks the owner for target; false when it did not answer in time.
  bool convert(unsigned long target);

  std::chrono::milliseconds timeout_;
  Display* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long clipboard_ = 0;
  unsigned long property_ = 0;
  unsigned long incr_ = 0;
  bool refused_ = false;  // the owner answered that it cannot give the target
};

}  // namespace quillet::host
