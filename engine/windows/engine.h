// Engine: the Windows engine that the host's view controller owns.
//
// It loads the app module (a DLL, "data\app.so" beside the program) by name,
// calls its entry point with an AppContext (app_interface.h) and offers the
// host and the plug-ins what the host window needs: the messenger for named
// channels, a registrar per plug-in name, the next-frame callback, the
// top-level window hook and the reload of the system fonts. All of it runs on
// the main thread, the thread of the host's message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/local_messenger.h"
#include "engine/windows/main_thread_queue.h"
#include "engine/windows/plugin_registrar.h"

namespace quillet::engine::windows {

// What the engine runs. Relative paths are taken from the folder of the
// running program. This engine draws no assets and needs no ICU data; the two
// paths are kept because the host describes the app with them.
struct EngineProject {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring appModulePath;
  // The entry point's symbol name; empty means the default entry point
  // (QUILLET_APP_ENTRY_SYMBOL).
  std::string entryPoint;
  std::vector<std::string> arguments;
};

class View;

class Engine {
 public:
  Engine(EngineProject project, View* view);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads the app module and calls its entry point. Returns false, with a
  // line on standard error, when the module cannot be loaded or has no such
  // entry point. Call once.
  bool run();

  // Tells the app module that the application ends and returns once it has
  // finished (QUILLET_WINDOWS_APP_END_SYMBOL, app_interface.h). Only the
  // first call does so; the destructor calls it too.
  void endApp();

  codec::BinaryMessenger* messenger() { return &messenger_; }

  // The registrar for the plug-in of that name (the same one for the same
  // name), valid while the engine lives.
  PluginRegistrar* registrarForPlugin(const std::string& name);

  // Calls callback once, on the main thread, after the next frame of the
  // view has been drawn (also while the view is hidden: it is then drawn off
  // screen). A later call replaces a callback that has not run yet.
  void setNextFrameCallback(std::function<void()> callback);

  // Asks for a frame in a later turn of the message loop.
  void scheduleFrame();

  // Picks up the system's fonts again (after WM_FONTCHANGE) and redraws.
  void reloadSystemFonts();

  // Offers a message of the host's top-level window to the plug-ins'
  // delegates, in their order of registration.
  std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam);

 private:
  class Context;
  void drawFrame();

  EngineProject project_;
  View* view_;
  MainThreadQueue queue_;
  codec::LocalMessenger messenger_;
  WindowProcDelegates delegates_;
  std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
  std::unique_ptr<Context> context_;
  HMODULE module_ = nullptr;
  std::function<void()> nextFrameCallback_;
  bool frameScheduled_ = false;
  bool appRunning_ = false;  // from its entry point to its end
};

}  // namespace quillet::engine::windows
