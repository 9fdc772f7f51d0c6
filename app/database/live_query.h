// watchQuery: a live query. Listening runs the query at once and emits its
// result; after each committed write that changed one of its tables it runs
// the query again and emits again.
//
// The query runs on a reader connection, off the event loop; results are
// emitted on the event loop, in the order the runs were made. A burst of
// commits does not queue a run per commit: while a run is going on, further
// commits only mark it out of date, and one more run follows it. A result may
// therefore equal the one before. A failed run is passed to the listener's
// error handler; the next commit runs the query again.
//
// The last result emitted is kept until the next one has been emitted, and
// is then released on a background thread: with implicitly shared results
// (QList) the listener's copy is only a reference, so a list of 100,000
// clips is not freed on the event loop when the listener replaces it.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/database/database.h"
#include "core/awaitables.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

namespace detail {

template <typename T>
class LiveQuery : public std::enable_shared_from_this<LiveQuery<T>> {
 public:
  using Query = std::function<T(SqlConnection&)>;

  LiveQuery(std::shared_ptr<Database> database, Query query, typename Stream<T>::DataHandler onData,
            typename Stream<T>::ErrorHandler onError)
      : database_(std::move(database)),
        query_(std::move(query)),
        onData_(std::move(onData)),
        onError_(std::move(onError)) {}

  // Runs the query now, or once more after the run that is going on.
  void refresh() {
    if (!active_) return;
    if (running_) {
      outOfDate_ = true;
      return;
    }
    detach(runUntilCurrent());
  }

  void cancel() { active_ = false; }

 private:
  Task<void> runUntilCurrent() {
    auto self = this->shared_from_this();
    running_ = true;
    do {
      outOfDate_ = false;
      std::optional<T> result;
      std::exception_ptr failure;
      try {
        result.emplace(co_await database_->read(query_));
      } catch (...) {
        failure = std::current_exception();
      }
      if (!active_) break;
      try {
        if (result) {
          onData_(*result);
          std::swap(lastEmitted_, result);
          if (result) startInThreadPool([previous = std::move(*result)] {});
        } else if (onError_) {
          onError_(failure);
        }
      } catch (...) {
        // A listener's own failure goes to the unhandled-error handler; the
        // watch goes on with the next commit.
        running_ = false;
        throw;
      }
    } while (outOfDate_ && active_);
    running_ = false;
  }

  std::shared_ptr<Database> database_;
  Query query_;
  typename Stream<T>::DataHandler onData_;
  typename Stream<T>::ErrorHandler onError_;
  std::optional<T> lastEmitted_;
  bool active_ = true;
  bool running_ = false;
  bool outOfDate_ = false;
};

}  // namespace detail

// The live query over `tables`. Every listen() starts a watch of its own,
// which holds the database open until its subscription ends. The query runs
// on other threads: it may use only what it captured by value.
template <typename T>
Stream<T> watchQuery(std::shared_ptr<Database> database, TableSet tables,
                     std::function<T(SqlConnection&)> query) {
  return Stream<T>([database = std::move(database), tables = std::move(tables),
                    query = std::move(query)](auto onData, auto onError) {
    auto live = std::make_shared<detail::LiveQuery<T>>(database, query, std::move(onData),
                                                       std::move(onError));
    std::weak_ptr<detail::LiveQuery<T>> weak = live;
    auto watch = std::make_shared<Subscription>(database->onTablesChanged(tables, [weak] {
      if (auto alive = weak.lock()) alive->refresh();
    }));
    live->refresh();
    return Subscription([live, watch] {
      watch->cancel();
      live->cancel();
    });
  });
}

}  // namespace quillet
