// engine_test_host <module> <entry point or ""> [app arguments...]
// Runs the engine the way the host program does and exits with the event
// loop's exit code, or 1 when the engine cannot run the app module.
#include <QApplication>

#include <memory>

#include "engine/engine.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 3) return 2;
  QApplication app(argc, argv);
  quillet::engine::EngineProject project;
  project.appModulePath = argv[1];
  project.entryPoint = argv[2];
  for (int i = 3; i < argc; ++i) project.arguments.emplace_back(argv[i]);
  auto engine = std::make_unique<quillet::engine::Engine>(project);
  if (!engine->run()) return 1;
  const int code = app.exec();
  engine.reset();
  return code;
}
