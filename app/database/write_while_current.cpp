/*
 * Runs the caller's action in one write transaction and checks isCurrent both before and after it.
 */
#include "app/database/write_while_current.h"

namespace quillet {

Task<bool> writeWhileCurrent(Database& database,
                             std::function<Task<void>(WriteTransaction&)> action,
                             IsCurrent isCurrent) {
  try {
    co_return co_await database.writeTxn([&](WriteTransaction& transaction) -> Task<bool> {
      if (isCurrent && !isCurrent()) co_return false;
      co_await action(transaction);
      // Throwing makes writeTxn end in failure and roll back what the action wrote; the catch
      // below turns it into false.
      if (isCurrent && !isCurrent()) throw CancelledRemoteWrite();
      co_return true;
    });
  } catch (const CancelledRemoteWrite&) {
    co_return false;
  }
}

}  // namespace quillet
