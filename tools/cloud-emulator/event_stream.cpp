/*
 * Buffers the frames of one event stream: writers call send, finish or cut under mutex_, appending
 * to pending_ and waking the reader, and next() blocks until there is something to hand over.
 * After finish or cut nothing more is queued.
 */
#include "tools/cloud-emulator/event_stream.h"

#include "tools/cloud-emulator/clock.h"

namespace emulator {

std::string eventFrame(std::string_view event, std::string_view data) {
  std::string frame;
  frame.reserve(event.size() + data.size() + 16);
  frame.append("event: ").append(event).append("\ndata: ").append(data).append("\n\n");
  return frame;
}

EventStream::EventStream(Path path, StreamReader reader, std::chrono::milliseconds keepAlive)
    : path_(std::move(path)),
      reader_(std::move(reader)),
      keepAlive_(keepAlive),
      lastWrite_(std::chrono::steady_clock::now()) {}

void EventStream::queue(std::string_view event, std::string_view data) {
  pending_ += eventFrame(event, data);
}

void EventStream::send(std::string_view event, std::string_view data) {
  std::lock_guard lock(mutex_);
  if (finished_) return;
  queue(event, data);
  wake_.notify_one();
}

void EventStream::finish(std::string_view event, std::string_view data) {
  std::lock_guard lock(mutex_);
  if (finished_) return;
  queue(event, data);
  finished_ = true;
  wake_.notify_one();
}

void EventStream::cut() {
  std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = cut_ = true;
  wake_.notify_one();
}

EventStream::Batch EventStream::next() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!pending_.empty() || finished_) {
      // A cut batch is never last, so the reader drops the connection instead of ending it.
      Batch batch{std::move(pending_), finished_ && !cut_, cut_};
      pending_.clear();
      lastWrite_ = std::chrono::steady_clock::now();
      return batch;
    }
    // The token's expiry is a wall-clock time; the keep-alive a steady one.
    int64_t untilExpiry = reader_.tokenExpiresAtMs - nowMs();
    if (untilExpiry <= 0) {
      queue("auth_revoked", "\"credential is no longer valid\"");
      finished_ = true;
      continue;
    }
    auto keepAliveAt = lastWrite_ + keepAlive_;
    auto now = std::chrono::steady_clock::now();
    if (now >= keepAliveAt) {
      queue("keep-alive", "null");
      continue;
    }
    // Sleeps until the earlier of keep-alive and expiry: with a 30 s keep-alive, the last write 10
    // s ago and the token expiring in 5 s, it wakes in 5 s and ends the stream with auth_revoked.
    auto wakeAt = std::min(keepAliveAt, now + std::chrono::milliseconds(untilExpiry));
    wake_.wait_until(lock, wakeAt);
  }
}

}  // namespace emulator
