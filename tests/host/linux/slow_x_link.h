// A slow link to the test desktop's X server, as a display reached over a
// network is: a display on the loopback interface (TCP) that passes every
// byte on to the server ($DISPLAY), and every answer back, a fixed time
// after it came. Programs started with its display() talk to the same
// server as the others, only each round trip takes longer.
#pragma once

#include <QString>

#include <chrono>
#include <thread>

namespace quillet::test {

class SlowXLink {
 public:
  // delay: added to each direction, so a round trip takes twice as long.
  explicit SlowXLink(std::chrono::milliseconds delay);
  ~SlowXLink();
  SlowXLink(const SlowXLink&) = delete;
  SlowXLink& operator=(const SlowXLink&) = delete;

  // The DISPLAY that goes through the link; empty when it could not be set
  // up (no X server, no free port).
  QString display() const { return display_; }

 private:
  void run();

  std::chrono::milliseconds delay_;
  QString serverPath_;
  QString display_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};  // written to end the thread
  std::thread thread_;
};

}  // namespace quillet::test
