// The app module's entry function, which the engine looks up by name.
#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <exception>

#include "app/platform/engine_binding.h"
#include "app/ui/startup/entry_points.h"
#include "core/task.h"
#include "engine/app_interface.h"

extern "C" Q_DECL_EXPORT void QuilletAppMain(quillet::engine::EngineContext* context) {
  // Nothing may escape into the engine.
  try {
    quillet::bindEngine(context);
    // Once the event loop has stopped nothing resumes a task that still
    // waits (for a cloud reply, say): destroy it, with what it holds, rather
    // than leave it behind.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { quillet::destroyDetachedTasks(); });
    quillet::main();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Quillet could not start: %s\n", error.what());
  }
}
