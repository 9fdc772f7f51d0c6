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

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace quillet {

template <typename T>
class BackgroundJob {
 public:
  explicit BackgroundJob(std::function<T()> work)
      : work_(std::move(work)), done_(QtConcurrent::run([this] { run(); })) {}
  ~BackgroundJob() { done_.waitForFinished(); }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Waits for the function; its result, or its failure thrown again here.
  // Once only.
  T take() {
    done_.waitForFinished();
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
  }

  std::function<T()> work_;
  std::optional<T> result_;
  std::exception_ptr failure_;
  QFuture<void> done_;  // last: the job starts once everything above exists
};

}  // namespace quillet
