// The one cloud sign-in of the process that a Google sign-in (or the switch
// of a linking) started and that has not ended yet.
//
// It outlives every screen: a cloud sign-in that went on past the screen's
// time limit may still sign the user in later, and until it ends no other
// one starts. Event-loop thread only.
#pragma once

#include "cloud/auth.h"
#include "core/task.h"

namespace quillet {

class PendingCloudSignIn {
 public:
  // Whether a cloud sign-in started here has not ended yet.
  static bool exists();
  // Starts `signIn` at once as the pending cloud sign-in and yields a wait
  // for it. Dropping the wait does not stop the sign-in; the mark is cleared
  // when the sign-in ends, successfully or not, whoever still waits.
  static Task<cloud::User> start(Task<cloud::User> signIn);
};

}  // namespace quillet
