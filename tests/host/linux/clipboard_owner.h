// A CLIPBOARD owner on an X connection of its own that serves its targets the
// way desktop programs do: TARGETS lists them, and a target's data goes in
// one property when it fits into one request of the server, else through the
// INCR protocol in pieces of that size, each sent when the requestor has
// deleted the one before. Several transfers may run at once.
//
// Pieces may also be made smaller and held back for a while, to play an owner
// that trickles its data, and a target may be answered in a type or format
// of its own, or not at all, to play owners that do so.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test {

class ClipboardOwner {
 public:
  using Clock = std::chrono::steady_clock;

  struct Target {
    std::string name;  // "image/png", "UTF8_STRING", ...
    std::shared_ptr<const std::vector<unsigned char>> data;
    // The type of the answer; empty: the target's name.
    std::string type = {};
    // 8, or 32: every 4 bytes of data go as one item (a C long in the
    // owner's memory, as Xlib takes them); pieces hold whole items.
    int format = 8;
    // False: requests for it are never answered, as by a program whose
    // converter hangs.
    bool answered = true;
  };

  struct Pacing {
    // 0: the largest piece one request of the server carries.
    std::size_t pieceBytes = 0;
    // How long a piece is held back after the requestor took the last one.
    std::chrono::milliseconds pieceDelay{0};
    // False: the INCR announcement claims no size (0), as owners that do not
    // know it yet do.
    bool claimSize = true;
  };

  ClipboardOwner();
  explicit ClipboardOwner(Pacing pacing);
  ~ClipboardOwner();
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  // False when there is no X server.
  bool isConnected() const { return display_ != nullptr; }
  // The connection's file descriptor, to wait on.
  int connectionNumber() const;
  // The size of one INCR piece; data longer than this goes through INCR.
  std::size_t pieceBytes() const { return pieceBytes_; }

  // Takes the clipboard with these targets, from a window other than the
  // last offer's, so that every offer is a new owner. Gives whether the
  // server made it the owner. Transfers in progress go on with their data.
  bool offer(std::vector<Target> targets);
  // Atoms that TARGETS lists after the offered ones without offering them,
  // such as atoms that name nothing.
  void alsoList(std::vector<Atom> atoms) { alsoListed_ = std::move(atoms); }

  // Every target that was not offered gets this data instead of a refusal,
  // as careless owners do (xclip offering image/png answers any target with
  // its PNG); null refuses them again.
  void answerUnofferedWith(std::shared_ptr<const std::vector<unsigned char>> data) {
    unoffered_ = std::move(data);
  }
  // Called with the target of each request before it is answered; it may
  // offer anew. The request is answered with what was offered when it came.
  void beforeAnswer(std::function<void(const std::string& target)> hook) {
    beforeAnswer_ = std::move(hook);
  }

  // Answers the requests that have come and sends the pieces that are due,
  // without blocking.
  void serve();
  // When serve() has a held-back piece to send, if it has one.
  std::optional<Clock::time_point> nextPieceDue() const;
  // Waits until the connection has events or a piece is due, at most for
  // the time given.
  void waitForWork(std::chrono::milliseconds atMost);

 private:
  struct Offered {
    Atom target = 0;
    Atom type = 0;
    int format = 8;
    bool answered = true;
    std::shared_ptr<const std::vector<unsigned char>> data;
  };
  struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    int format = 8;
    std::shared_ptr<const std::vector<unsigned char>> data;
    std::size_t sent = 0;
    bool finished = false;                 // the empty piece that ends it was sent
    std::optional<Clock::time_point> due;  // the requestor took the last piece
  };

  void answer(const XSelectionRequestEvent& request);
  void sendPiece(Transfer& transfer);

  Display* display_ = nullptr;
  Pacing pacing_;
  std::size_t pieceBytes_ = 0;
  Atom clipboard_ = 0, targetsAtom_ = 0, incr_ = 0;
  Window windows_[2] = {};
  int turn_ = 0;
  std::vector<Offered> offered_;
  std::vector<Atom> alsoListed_;
  std::vector<Transfer> transfers_;
  std::shared_ptr<const std::vector<unsigned char>> unoffered_;
  std::function<void(const std::string&)> beforeAnswer_;
};

}  // namespace quillet::test
