#include "app/database/sql_thread.h"

#include <chrono>

namespace quillet {

namespace {

// After a job the thread keeps looking for the next one for this long before
// it goes to sleep. The stores' calls come in quick series (the statements of
// one write transaction, lookups one after the other), and waking a sleeping
// thread costs several times as much as a typical lookup itself; a short
// look-out keeps that cost off such series while an idle database still
// sleeps.
constexpr auto kLookOut = std::chrono::microseconds(200);

}  // namespace

SqlThread::SqlThread() : thread_([this] { loop(); }) {}

SqlThread::~SqlThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

Task<void> SqlThread::open(QString path, SqlConnection::Access access, DamageMark damage) {
  return runElsewhere([this](auto job) { post(std::move(job)); },
                      [this, path, access, damage = std::move(damage)] {
                        connection_.reset();
                        connection_ = std::make_unique<SqlConnection>(path, access, damage);
                      });
}

SqlConnection& SqlThread::connection() {
  if (!connection_) throw StateError(QStringLiteral("The database connection is not open"));
  return *connection_;
}

void SqlThread::post(std::function<void()> job) {
  pending_.fetch_add(1, std::memory_order_relaxed);
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    queued_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_one();
}

void SqlThread::loop() {
  for (;;) {
    const auto lookOutEnd = std::chrono::steady_clock::now() + kLookOut;
    while (queued_.load(std::memory_order_acquire) == 0 &&
           std::chrono::steady_clock::now() < lookOutEnd)
      std::this_thread::yield();

    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) break;  // stopping, and everything given has run
      job = std::move(jobs_.front());
      jobs_.pop_front();
      queued_.fetch_sub(1, std::memory_order_relaxed);
    }
    job();
    job = nullptr;  // captured values go before the job counts as done
    pending_.fetch_sub(1, std::memory_order_relaxed);
  }
  connection_.reset();
}

}  // namespace quillet
