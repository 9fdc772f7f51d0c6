// Hand-overs between threads that ThreadSanitizer cannot see.
//
// Qt is not built with ThreadSanitizer: when work passes from one thread to
// another through Qt (a call posted to the event loop, a job queued on a
// thread pool), the locks that order the two sides are invisible to the tool,
// and it reports everything the taking thread reads of what the handing
// thread wrote as a race. Every place that hands work over that way wraps it
// with handedOver(), which shows the tool the order Qt guarantees. Outside
// ThreadSanitizer builds it gives back the work unchanged.
#pragma once

#include <utility>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLET_THREAD_SANITIZER_BUILD 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QUILLET_THREAD_SANITIZER_BUILD 1
#endif

#if QUILLET_THREAD_SANITIZER_BUILD
#include <sanitizer/tsan_interface.h>
#endif

namespace quillet {

#if QUILLET_THREAD_SANITIZER_BUILD

namespace detail {

// The work in transit. It marks its own address: each constructor ends with
// a release there and the call and the destructor begin with an acquire
// there, so that wherever the queue moves it last on the handing thread, the
// taking thread reads nothing of it (nor of what the handing thread wrote
// before) ahead of the acquire, as long as the queue reaches the work over
// there only by calling or destroying it (Qt's queues do). The call ends
// with a release too: Qt shares a posted call between the two threads by a
// count of its own, so the handing thread may destroy it after the taking
// thread has run it. It takes an address for itself rather than pointing to
// one, since the pointer would have to be read first.
template <typename F>
class HandedOverCall {
 public:
  explicit HandedOverCall(F fn) : fn_(std::move(fn)) { __tsan_release(this); }
  HandedOverCall(HandedOverCall&& other) : fn_(std::move(other.fn_)) { __tsan_release(this); }
  HandedOverCall(const HandedOverCall& other) : fn_(other.fn_) { __tsan_release(this); }
  HandedOverCall& operator=(const HandedOverCall&) = delete;
  ~HandedOverCall() { __tsan_acquire(this); }

  auto operator()() {
    __tsan_acquire(this);
    struct ReleaseAfterwards {
      void* at;
      ~ReleaseAfterwards() { __tsan_release(at); }
    } releaseAfterwards{this};
    return fn_();
  }

 private:
  F fn_;
};

}  // namespace detail

#endif

// fn, to be handed by this thread to another through a queue of Qt's (the
// event loop's, a thread pool's), so wrapped that what this thread wrote
// before is seen as visible to fn, and to its destruction, over there.
template <typename F>
auto handedOver(F fn) {
#if QUILLET_THREAD_SANITIZER_BUILD
  return detail::HandedOverCall<F>(std::move(fn));
#else
  return fn;
#endif
}

}  // namespace quillet
