#include "core/awaitables.h"

#include <QTimer>

namespace quillet {

void postToEventLoop(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, handedOver(std::move(fn)), Qt::QueuedConnection);
}

Task<void> delay(std::chrono::milliseconds duration) {
  Completer<void> completer;
  QTimer::singleShot(duration, Qt::PreciseTimer, QCoreApplication::instance(),
                     [completer]() mutable { completer.complete(); });
  co_await completer.task();
}

}  // namespace quillet
