// The app module's entry function, which the engine looks up by name.
#include <QtGlobal>

#include <cstdio>
#include <exception>

#include "app/platform/engine_binding.h"
#include "app/ui/startup/entry_points.h"
#include "engine/app_interface.h"

extern "C" Q_DECL_EXPORT void QuilletAppMain(quillet::engine::EngineContext* context) {
  // Nothing may escape into the engine.
  try {
    quillet::bindEngine(context);
    quillet::main();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Quillet could not start: %s\n", error.what());
  }
}
