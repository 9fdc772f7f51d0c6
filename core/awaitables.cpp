#include "core/awaitables.h"

#include <QTimer>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLET_THREAD_SANITIZER_BUILD 1
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif
#endif

namespace quillet {

void postToEventLoop(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
#if QUILLET_THREAD_SANITIZER_BUILD
  // Qt hands the call to the event-loop thread under locks of its own, which
  // ThreadSanitizer does not see (Qt is not built with it): without this it
  // would take everything the call reads of what this thread wrote for a race.
  auto handOver = std::make_shared<char>();
  __tsan_release(handOver.get());
  fn = [fn = std::move(fn), handOver] {
    __tsan_acquire(handOver.get());
    fn();
  };
#endif
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

Task<void> delay(std::chrono::milliseconds duration) {
  Completer<void> completer;
  QTimer::singleShot(duration, Qt::PreciseTimer, QCoreApplication::instance(),
                     [completer]() mutable { completer.complete(); });
  co_await completer.task();
}

}  // namespace quillet
