// writeWhileCurrent: a write transaction on behalf of someone who may become
// stale while it runs (a cloud observer whose generation moves on).
//
//   bool written = co_await writeWhileCurrent(db, [&](WriteTransaction& txn) -> Task<void> {
//     co_await txn.run(...);
//   }, isCurrent);
//
// Inside one write transaction, on the event loop: when isCurrent is given and
// returns false, the transaction ends having written nothing (false); else the
// action runs and is waited for; when isCurrent then returns false the whole
// transaction rolls back (false); otherwise it commits (true). Any other
// failure of the action or of the transaction rolls back and is passed on.
// An empty isCurrent makes the write unconditional.
//
// The action gets the open transaction to run its statements in; it may wait
// for other things meanwhile, which holds up every other write.
#pragma once

#include <exception>
#include <functional>

#include "app/database/database.h"
#include "core/task.h"

namespace quillet {

// True while the one on whose behalf a write is made is still current.
using IsCurrent = std::function<bool()>;

// Raised inside a guarded write to roll it back; writeWhileCurrent catches it,
// so it is never seen outside.
class CancelledRemoteWrite : public std::exception {
 public:
  const char* what() const noexcept override { return "CancelledRemoteWrite"; }
};

Task<bool> writeWhileCurrent(Database& database,
                             std::function<Task<void>(WriteTransaction&)> action,
                             IsCurrent isCurrent);

}  // namespace quillet
