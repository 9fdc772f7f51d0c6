// SqlThread: a thread of its own that owns one SqlConnection and runs jobs on
// it, one after the other, in the order they were given.
//
//   Task<int> count = thread.run([](SqlConnection& c) { return ...; });
//
// The job runs on the thread; its result (or its failure) comes back on the
// event loop. A job must work on what it captured by value: it may not touch
// state that the event loop uses.
#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "app/database/sql_connection.h"
#include "core/awaitables.h"
#include "core/errors.h"
#include "core/task.h"

namespace quillet {

class SqlThread {
 public:
  SqlThread();
  // Finishes the jobs already given, closes the connection and ends the
  // thread. Blocks until then.
  ~SqlThread();
  SqlThread(const SqlThread&) = delete;
  SqlThread& operator=(const SqlThread&) = delete;

  // Opens the thread's connection (closing one it had); see SqlConnection.
  Task<void> open(QString path, SqlConnection::Access access, DamageMark damage = nullptr);

  // Runs fn(connection) on the thread. Fails with StateError when the
  // connection is not open.
  template <typename F>
  auto run(F fn) -> Task<std::invoke_result_t<F&, SqlConnection&>>;

  // Jobs given and not yet finished.
  int pending() const { return pending_.load(std::memory_order_relaxed); }

 private:
  void post(std::function<void()> job);
  void loop();
  SqlConnection& connection();

  std::unique_ptr<SqlConnection> connection_;  // used on the thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<int> queued_{0};   // size of jobs_, read without the lock
  std::atomic<int> pending_{0};  // queued or running
  bool stopping_ = false;
  std::thread thread_;
};

template <typename F>
auto SqlThread::run(F fn) -> Task<std::invoke_result_t<F&, SqlConnection&>> {
  return runElsewhere([this](auto job) { post(std::move(job)); },
                      [this, fn = std::move(fn)]() mutable { return fn(connection()); });
}

}  // namespace quillet
