// BackgroundJob: one function run on Qt's global thread pool while the caller
// goes on with other work, and then waited for in place: the caller blocks
// and does not return to its event loop. This is how synchronous work (the
// preparation of a clipboard image) is spread over several cores.
//
// A job whose function has not started when it is waited for runs on the
// waiting thread, so a full pool never stalls the wait. The destructor waits
// too: whatever the function uses must outlive the job, and a failure of the
// caller in between leaves nothing running behind it.
#pragma once

#include <QRunnable>
#include <QThreadPool>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/thread_hand_over.h"

namespace quillet {

template <typename T>
class BackgroundJob {
 public:
  explicit BackgroundJob(std::function<T()> work)
      : work_(std::move(work)), runnable_(QRunnable::create(handedOver([this] { run(); }))) {
    runnable_->setAutoDelete(false);
    QThreadPool::globalInstance()->start(runnable_.get());
  }
  ~BackgroundJob() { wait(); }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Waits for the function; its result, or its failure thrown again here.
  // Once only.
  T take() {
    wait();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return std::move(*result_);
  }

 private:
  void run() {
    try {
      result_.emplace(work_());
    } catch (...) {
      failure_ = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    finishedChanged_.notify_all();
  }

  // Runs the function here if no thread of the pool has taken it up yet, and
  // waits for it otherwise.
  void wait() {
    if (QThreadPool::globalInstance()->tryTake(runnable_.get())) runnable_->run();
    std::unique_lock lock(mutex_);
    finishedChanged_.wait(lock, [this] { return finished_; });
  }

  std::function<T()> work_;
  std::optional<T> result_;
  std::exception_ptr failure_;
  // The end of the function is told under a lock of the standard library,
  // which ThreadSanitizer follows (unlike the wait for a QFuture).
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;
  std::unique_ptr<QRunnable> runnable_;  // last: the job starts once everything above exists
};

}  // namespace quillet
