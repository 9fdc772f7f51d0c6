// The app module's entry function, which the engine looks up by name.
#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <exception>

#include "app/platform/engine_binding.h"
#include "app/ui/startup/entry_points.h"
#include "engine/embedding/app_interface.h"

extern "C" Q_DECL_EXPORT void QuilletAppMain(quillet::engine::EngineContext* context) {
  // Nothing may escape into the engine.
  try {
    quillet::bindEngine(context);
    // However the application ends, the app ends the same way: its pages
    // save, its writes finish, then what still waits is destroyed.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { quillet::shutDown(); });
    quillet::main();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Quillet could not start: %s\n", error.what());
  }
}
