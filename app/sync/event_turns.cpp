#include "app/sync/event_turns.h"

namespace quillet {

EventTurns::Turn::~Turn() {
  if (!line_) return;
  lock_.unlock();
  // With somebody waiting the line stays locked for them; else it is done.
  if (!line_->isLocked()) {
    auto found = owner_->lines_.find(key_);
    if (found != owner_->lines_.end() && found.value() == line_) owner_->lines_.erase(found);
  }
}

Task<EventTurns::Turn> EventTurns::take(QString key) {
  std::shared_ptr<AsyncMutex>& slot = lines_[key];
  if (!slot) slot = std::make_shared<AsyncMutex>();
  std::shared_ptr<AsyncMutex> line = slot;
  AsyncMutex::Lock lock = co_await line->lock();
  co_return Turn(this, std::move(key), std::move(line), std::move(lock));
}

}  // namespace quillet
