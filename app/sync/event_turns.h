// EventTurns: one line per key for work that must not overlap with other
// work on the same key, taken in the order it was asked for.
//
//   EventTurns::Turn turn = co_await turns.take(key);  // held until `turn` goes
//
// Work on different keys runs side by side. The turn is granted in the order
// take() was called, so a caller that calls it in the turn of the loop in
// which its event arrived keeps the events' order. A key whose line is empty
// is forgotten. Event loop only.
#pragma once

#include <QHash>
#include <QString>

#include <memory>

#include "core/async_mutex.h"
#include "core/task.h"

namespace quillet {

class EventTurns {
 public:
  class Turn {
   public:
    Turn() = default;
    Turn(Turn&&) noexcept = default;
    Turn& operator=(Turn&&) = delete;
    ~Turn();

   private:
    friend class EventTurns;
    Turn(EventTurns* owner, QString key, std::shared_ptr<AsyncMutex> line, AsyncMutex::Lock lock)
        : owner_(owner), key_(std::move(key)), line_(std::move(line)), lock_(std::move(lock)) {}

    EventTurns* owner_ = nullptr;
    QString key_;
    std::shared_ptr<AsyncMutex> line_;
    AsyncMutex::Lock lock_;
  };

  // Waits until every earlier turn of `key` has ended.
  Task<Turn> take(QString key);

  // Keys with a turn held or waited for.
  qsizetype busyKeys() const { return lines_.size(); }

 private:
  QHash<QString, std::shared_ptr<AsyncMutex>> lines_;
};

}  // namespace quillet
