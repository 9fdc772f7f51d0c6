#include "core/awaitables.h"

#include <QTimer>

#include <memory>
#include <utility>

namespace quillet {

void postToEventLoop(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // Qt copies the call it is given, and the copy left here goes when this
  // returns, which may be after the loop has run the call: what fn holds
  // would end on this thread then. The copies share only a holder, which
  // the loop empties before it runs fn, so fn and what it holds end there.
  auto held = std::make_shared<std::function<void()>>(std::move(fn));
  QMetaObject::invokeMethod(app, handedOver([held] {
                              const std::function<void()> call = std::exchange(*held, nullptr);
                              if (call) call();
                            }),
                            Qt::QueuedConnection);
}

Task<void> delay(std::chrono::milliseconds duration) {
  Completer<void> completer;
  QTimer::singleShot(duration, Qt::PreciseTimer, QCoreApplication::instance(),
                     [completer]() mutable { completer.complete(); });
  co_await completer.task();
}

}  // namespace quillet
