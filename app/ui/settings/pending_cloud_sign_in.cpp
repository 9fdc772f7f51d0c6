/*
 * A single process-wide flag marks a running sign-in. start() sets the flag and detaches
 * runToEnd(), which clears it when the sign-in ends either way. runToEnd() also passes the result
 * or error through the completer to the returned task.
 */
#include "app/ui/settings/pending_cloud_sign_in.h"

#include "core/completer.h"

namespace quillet {

namespace {

bool pending = false;

Task<void> runToEnd(Task<cloud::User> signIn, Completer<cloud::User> outcome) {
  try {
    cloud::User user = co_await std::move(signIn);
    pending = false;
    outcome.complete(std::move(user));
  } catch (...) {
    pending = false;
    outcome.completeError(std::current_exception());
  }
}

}  // namespace

bool PendingCloudSignIn::exists() {
  return pending;
}

Task<cloud::User> PendingCloudSignIn::start(Task<cloud::User> signIn) {
  Completer<cloud::User> outcome;
  pending = true;
  runToEnd(std::move(signIn), outcome).detach();
  return outcome.task();
}

}  // namespace quillet
