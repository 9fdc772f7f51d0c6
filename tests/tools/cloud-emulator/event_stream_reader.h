// Reads an event stream of the emulator on a thread of its own, the way a
// plain client would, and hands its frames to the test one by one.
#pragma once

#include <httplib.h>

#include <QJsonValue>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/cloud_emulator.h"

namespace quillet::test {

class EventStreamReader {
 public:
  struct Frame {
    std::string event;
    std::string data;  // as sent
    QJsonValue json() const;
  };
  enum class Ending { Open, Clean, Dropped };

  // Starts a GET of `target` ("/users/u1.json?auth=...") with
  // "Accept: text/event-stream".
  EventStreamReader(const CloudEmulator& emulator, const QString& target);
  ~EventStreamReader();

  // The reply's status (waits for the headers).
  int status();
  // The next frame; fails the test (and yields an empty frame) when the
  // stream ends first or nothing comes for a minute.
  Frame next();
  // Waits until the connection has ended and says how.
  Ending ending();

 private:
  void feed(const char* data, size_t length);

  std::unique_ptr<httplib::Client> client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int status_ = 0;
  std::string buffer_;
  std::deque<Frame> frames_;
  Ending ending_ = Ending::Open;
};

}  // namespace quillet::test
