// SelectionWorker: reads of the clipboard on a thread of their own, so that
// an owner that is slow, silent, huge or dying never holds the event loop.
//
// The worker owns an X11SelectionReader and runs the reads it is given one
// after another, in the order given. Each read gives a method reply, which
// the worker encodes (encodeReply) and hands to its `done` callback on the
// event-loop thread (the thread that made the worker): a large value (an
// image, a text of hundreds of megabytes) moves into its message here, and
// the event loop only passes the message on. A read waits at most for its
// own deadline; the reader's owner watch ends it sooner when the clipboard
// gets a new owner. A read that throws, whatever it throws, gives the reply
// "Clipboard error": no clipboard ends the program.
//
// Destroying the worker interrupts the read in progress and drops the reads
// that have not run: their callbacks are destroyed without being called, on
// the destroying thread, as are the callbacks of answers not yet delivered.
#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/codec/method_codec.h"
#include "host/linux/x11_selection_reader.h"

namespace quillet::host {

class SelectionWorker {
 public:
  using Read = std::function<codec::MethodReply(X11SelectionReader& reader)>;
  // Receives the encoded reply.
  using Done = std::function<void(codec::Bytes reply)>;

  // silence: the reader's limit for an owner that stays silent.
  explicit SelectionWorker(std::chrono::milliseconds silence);
  ~SelectionWorker();
  SelectionWorker(const SelectionWorker&) = delete;
  SelectionWorker& operator=(const SelectionWorker&) = delete;

  void post(Read read, Done done);

 private:
  struct Job {
    Read read;
    Done done;
  };
  void run();

  X11SelectionReader reader_;
  QObject context_;  // delivers the answers on the event loop
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace quillet::host
