#include "host/linux/selection_worker.h"

#include <QMetaObject>

#include <new>

namespace quillet::host {

SelectionWorker::SelectionWorker(std::chrono::milliseconds silence)
    : reader_(silence), thread_([this] { run(); }) {}

SelectionWorker::~SelectionWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  reader_.interrupt();
  wake_.notify_one();
  thread_.join();
  // The reads that never ran go here; the answers still on their way go
  // with context_.
  jobs_.clear();
}

void SelectionWorker::post(Read read, Done done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(read), std::move(done)});
  }
  wake_.notify_one();
}

void SelectionWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Nothing of a failed read may bring the host down, whatever it throws.
    auto message = std::make_shared<codec::Bytes>();
    try {
      *message = codec::encodeReply(job.read(reader_));
    } catch (const std::bad_alloc&) {
      *message = codec::encodeReply(
          codec::MethodReply::error("Clipboard error", "Not enough memory for the clipboard"));
    } catch (...) {
      *message = codec::encodeReply(
          codec::MethodReply::error("Clipboard error", "The clipboard could not be read"));
    }
    QMetaObject::invokeMethod(
        &context_, [done = std::move(job.done), message]() { done(std::move(*message)); },
        Qt::QueuedConnection);
  }
}

}  // namespace quillet::host
