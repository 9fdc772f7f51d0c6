// ClipboardWorker: reads of the clipboard on a thread of their own, so that
// an owner that is slow, silent (it never answers WM_RENDERFORMAT), huge or
// dying never holds the window's thread.
//
// The reads run one after another, in the order given, on the worker's
// thread (a write of the clipboard may run there too, in its turn). Each gives
// its encoded reply message, which is handed to its `done` callback on the
// thread that made the worker (the window's thread, whose message loop
// delivers it).
//
// Each read has a deadline. A read that has not given its reply by then is
// answered "Clipboard error" at once (the app retries on it), and the thread
// it runs on is given up: it is told to close the clipboard, which it does at
// once even while GetClipboardData waits for the owner (that wait handles
// sent messages), so that no other program is locked out for as long as the
// owner holds out; what it reads after that is dropped, never delivered to
// a newer read, and it ends with that read. The reads still waiting go to a
// new thread.
//
// Destroying the worker gives up the read in progress in the same way,
// without waiting for it, and drops the reads that have not run and the
// replies not yet delivered: their callbacks are destroyed without being
// called, on the destroying thread.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/codec/value.h"

namespace quillet::host {

class ClipboardWorker {
 public:
  // What a read uses of the clipboard, on the worker's thread.
  class Session {
   public:
    // Opens the clipboard for owner (a window of the worker's thread when
    // null); false when another program holds it open or the read was given
    // up.
    bool open(HWND owner = nullptr);
    // GetClipboardData of the open clipboard. Null when the owner renders
    // nothing, and when the read was given up meanwhile (the clipboard is
    // closed then, and whatever came is not touched).
    HANDLE data(UINT format);
    // Whether the read was given up: its reply is dropped.
    bool givenUp() const { return givenUp_; }

   private:
    friend class ClipboardWorker;
    explicit Session(HWND window) : window_(window) {}
    void close();
    void giveUp();

    HWND window_;
    bool open_ = false;
    bool givenUp_ = false;
  };

  using Read = std::function<codec::Bytes(Session& session)>;
  using Done = std::function<void(codec::Bytes reply)>;

  ClipboardWorker();
  ~ClipboardWorker();
  ClipboardWorker(const ClipboardWorker&) = delete;
  ClipboardWorker& operator=(const ClipboardWorker&) = delete;

  // Runs read on the worker's thread; done receives its reply, or
  // timeoutReply when the deadline passes first.
  void post(Read read, std::chrono::milliseconds deadline, codec::Bytes timeoutReply, Done done);

 private:
  struct Job;
  struct Shared;
  struct Thread;

  static LRESULT CALLBACK replyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK threadProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void run(std::shared_ptr<Shared> shared, std::shared_ptr<Thread> thread);
  void startThread();
  void deliverReplies();
  void deadlinePassed(std::uint64_t id);
  void giveUpThread();

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Thread> thread_;
  // The reads not yet answered, by id (the id of their deadline's timer).
  std::map<std::uint64_t, std::shared_ptr<Job>> pending_;
  std::uint64_t nextId_ = 1;
  HWND replies_ = nullptr;  // a window of the worker's maker: replies and deadlines
};

}  // namespace quillet::host
