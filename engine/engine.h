// Engine: the UI engine that the host program embeds. Its interface is plain
// C++; a host built with Qt gets the view's widget from engine/view.h.
//
// How a host uses it, on the main thread (the thread of the event loop):
//
//   quillet::engine::EngineProject project;        // data/libapp.so beside the program
//   project.arguments = {...};                      // UTF-8, program name dropped
//   auto engine = std::make_unique<quillet::engine::Engine>(project);
//   if (!engine->run()) return 1;                   // module or entry point missing:
//                                                   // diagnostics are on stderr already
//   registerTextClipboardPlugin(engine->registrarForPlugin("text_clipboard"));
//   ...                                             // the other plug-ins, in their order
//   codec::MethodChannel feedback(engine->messenger(), "...feedback");
//   feedback.setMethodCallHandler(...);             // the host's own channels
//   layout->addWidget(engine->view());              // embed the view (engine/view.h)
//   engine->setNextFrameCallback([&] { addTrayIcon(); });
//   engine->scheduleFrame();
//   // in the host window's native event filter, after the host's own filtering:
//   if (auto result = engine->handleTopLevelNativeEvent(type, message)) ...handled
//   return app.exec();                              // the app's exit request ends it
//                                                   // with the app's exit code
//   engine.reset();                                 // before the window goes
//
// run() loads the app module by name at run time (it is not linked), looks up
// its entry point by name and calls it with the engine context (see
// engine/embedding/app_interface.h). The app installs its root widget in the
// view and talks to the host and the plug-ins only through the messenger's
// channels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codec/local_messenger.h"
#include "engine/plugin_registrar.h"

namespace quillet::engine {

// What the engine runs. Relative paths are taken from the folder of the
// running program.
struct EngineProject {
  std::string appModulePath = "data/libapp.so";
  // The entry point's symbol name; empty means the default entry point
  // (QUILLET_APP_ENTRY_SYMBOL).
  std::string entryPoint;
  std::vector<std::string> arguments;
};

class View;

class Engine {
 public:
  explicit Engine(EngineProject project);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads the app module and calls its entry point. Returns false, with a
  // line on standard error, when the module cannot be loaded or has no such
  // entry point; the host then ends with exit code 1. Call once.
  bool run();

  // The view the host embeds in its window; the app's root widget fills it.
  // Owned by the engine (deleted with it unless the host's window deleted it
  // first, which makes this null).
  View* view() const;

  codec::BinaryMessenger* messenger() { return &messenger_; }

  // The registrar for the plug-in of that name (the same one for the same
  // name), valid while the engine lives.
  PluginRegistrar* registrarForPlugin(const std::string& name);

  // Calls callback once, on the main thread, after the next frame of the
  // view has been drawn. A hidden view draws its frame off screen, so the
  // callback also comes while the host window is hidden. A later call replaces
  // a callback that has not run yet.
  void setNextFrameCallback(std::function<void()> callback);

  // Asks for a frame: the view is drawn in a later turn of the event loop.
  void scheduleFrame();

  // Offers a native event of the host's top-level window to the plug-ins'
  // delegates (see plugin_registrar.h), in their order of registration.
  // Returns the result of the delegate that handled it, or nullopt.
  std::optional<std::intptr_t> handleTopLevelNativeEvent(std::string_view eventType, void* message);

  // The user's preferred UI locales as BCP 47 tags, most preferred first.
  std::vector<std::string> preferredLocales() const;

 private:
  class Context;
  class Loaded;
  void drawFrame();

  EngineProject project_;
  codec::LocalMessenger messenger_;
  // The view and the app module: what the engine holds of Qt.
  std::unique_ptr<Loaded> loaded_;
  NativeEventDelegates delegates_;
  std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
  std::unique_ptr<Context> context_;
  std::function<void()> nextFrameCallback_;
  bool frameScheduled_ = false;
};

}  // namespace quillet::engine
