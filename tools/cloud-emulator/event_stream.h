// One open event stream (a GET with "Accept: text/event-stream"): the frames
// waiting to be written to its connection, and how it ends.
//
// The database queues frames from the writing thread; the connection's own
// thread waits in next() on a condition variable, so frames go out as soon as
// they exist and nothing polls. next() also makes the keep-alive frames and
// the "auth_revoked" frame when the reader's ID token expires.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "tools/cloud-emulator/data_tree.h"

namespace emulator {

// Who reads the stream: the uid of the ID token, the token's generation (see
// Accounts) and its expiry time (milliseconds since the epoch).
struct StreamReader {
  std::string uid;
  int64_t tokenGeneration = 0;
  int64_t tokenExpiresAtMs = 0;
};

class EventStream {
 public:
  EventStream(Path path, StreamReader reader, std::chrono::milliseconds keepAlive);

  const Path& path() const { return path_; }
  const StreamReader& reader() const { return reader_; }

  // Queues "event: <event>\ndata: <data>\n\n". Ignored once the stream ended.
  void send(std::string_view event, std::string_view data);
  // Queues a last frame ("cancel", "auth_revoked") and ends the stream.
  void finish(std::string_view event, std::string_view data);
  // Ends the stream without a last frame; the connection is dropped.
  void cut();

  struct Batch {
    std::string bytes;  // frames to write now (may be empty)
    bool last = false;  // end the reply cleanly after writing them
    bool cut = false;   // drop the connection after writing them
  };
  // Blocks until there is something to write or the stream ended.
  Batch next();

 private:
  void queue(std::string_view event, std::string_view data);

  const Path path_;
  const StreamReader reader_;
  const std::chrono::milliseconds keepAlive_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string pending_;
  bool finished_ = false;
  bool cut_ = false;
  std::chrono::steady_clock::time_point lastWrite_;
};

// The frame text of one event.
std::string eventFrame(std::string_view event, std::string_view data);

}  // namespace emulator
