/*
 * Runs the Windows engine. It loads the app DLL from beside the program and calls its entry point
 * with a Context. It calls the module's optional end hook at most once. Frames and the app's exit
 * request are posted through the main-thread queue, so they run in a later turn of the message
 * loop. Registrars are kept one per name and share the engine's delegate list.
 */
#include "engine/windows/engine.h"

#include <cstdio>
#include <exception>

#include "engine/windows/app_interface.h"
#include "engine/windows/text_encoding.h"
#include "engine/windows/ui_languages.h"
#include "engine/windows/view_controller.h"

namespace quillet::engine::windows {

namespace {

// path as it stands when absolute, else inside the running program's folder.
std::wstring besideProgram(const std::wstring& path) {
  // Paths of more than two characters with a drive letter ("C:...") and UNC paths ("\\...") count
  // as absolute; a rooted "\dir" path is still joined to the program's folder.
  const bool absolute = (path.size() > 2 && path[1] == L':') ||
                        (path.size() > 1 && path[0] == L'\\' && path[1] == L'\\');
  if (absolute) return path;
  std::wstring program(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the buffer size when it truncates, so only a shorter length means
  // the whole path fit; otherwise the buffer doubles, 260 to 520, and the call repeats.
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
    if (length == 0) return path;
    if (length < program.size()) {
      program.resize(length);
      break;
    }
    program.resize(program.size() * 2);
  }
  const std::size_t slash = program.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : program.substr(0, slash + 1) + path;
}

}  // namespace

// What the app module sees of the engine.
class Engine::Context final : public AppContext {
 public:
  explicit Context(Engine* engine) : engine_(engine) {}

  codec::BinaryMessenger& messenger() override { return engine_->messenger_; }

  HWND view() const override { return engine_->view_ ? engine_->view_->windowHandle() : nullptr; }

  std::vector<std::string> preferredLocales() const override {
    std::vector<std::string> tags;
    for (const std::wstring& language : preferredUiLanguages())
      if (auto tag = toUtf8(language)) tags.push_back(*tag);
    return tags;
  }

  std::vector<std::string> arguments() const override { return engine_->project_.arguments; }

  void requestAppExit(int exitCode) override {
    // Posted through the queue, so PostQuitMessage runs in a later turn of the loop.
    engine_->queue_.poster()([exitCode] { PostQuitMessage(exitCode); });
  }

 private:
  Engine* engine_;
};

Engine::Engine(EngineProject project, View* view)
    : project_(std::move(project)),
      view_(view),
      messenger_(queue_.poster()),
      context_(std::make_unique<Context>(this)) {}

Engine::~Engine() {
  // The module's end runs first, while the registrars, the messenger and the channels still exist.
  endApp();
  // Plug-ins first, newest first: they use the messenger and the windows.
  while (!registrars_.empty()) registrars_.pop_back();
  // The module stays loaded: code of it may still be referenced by closures
  // that are released after this.
}

bool Engine::run() {
  if (!queue_.isValid()) {
    std::fprintf(stderr, "The engine cannot create its message queue.\n");
    return false;
  }
  const std::wstring path = besideProgram(project_.appModulePath);
  module_ = LoadLibraryW(path.c_str());
  if (!module_) {
    std::fprintf(stderr, "Unable to load the app module %ls: error %lu\n", path.c_str(),
                 GetLastError());
    return false;
  }
  const std::string symbol =
      project_.entryPoint.empty() ? std::string(QUILLET_APP_ENTRY_SYMBOL) : project_.entryPoint;
  auto entry = reinterpret_cast<QuilletWindowsAppEntry>(
      reinterpret_cast<void*>(GetProcAddress(module_, symbol.c_str())));
  if (!entry) {
    std::fprintf(stderr, "The app module %ls has no entry point %s\n", path.c_str(),
                 symbol.c_str());
    return false;
  }
  try {
    // Set before the call: if the entry point throws, the flag stays true and the destructor still
    // calls the end hook.
    appRunning_ = true;
    entry(context_.get());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The app module's entry point failed: %s\n", error.what());
    return false;
  } catch (...) {
    std::fprintf(stderr, "The app module's entry point failed\n");
    return false;
  }
  scheduleFrame();
  return true;
}

void Engine::endApp() {
  // Cleared before calling end, so any later call, the destructor's included, does nothing.
  if (!appRunning_) return;
  appRunning_ = false;
  auto end = reinterpret_cast<QuilletWindowsAppEnd>(
      reinterpret_cast<void*>(GetProcAddress(module_, QUILLET_WINDOWS_APP_END_SYMBOL)));
  if (!end) return;
  try {
    end();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The app module's end failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "The app module's end failed\n");
  }
}

PluginRegistrar* Engine::registrarForPlugin(const std::string& name) {
  for (const auto& registrar : registrars_)
    if (registrar->name() == name) return registrar.get();
  // The window handle is read once here; a registrar made while view_ is null keeps a null handle.
  registrars_.push_back(std::make_unique<PluginRegistrar>(
      name, &messenger_, view_ ? view_->windowHandle() : nullptr, &delegates_));
  return registrars_.back().get();
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
  nextFrameCallback_ = std::move(callback);
}

void Engine::scheduleFrame() {
  // Until drawFrame runs, further requests post nothing.
  if (frameScheduled_) return;
  frameScheduled_ = true;
  queue_.poster()([this] { drawFrame(); });
}

void Engine::drawFrame() {
  // Cleared before drawing, so a frame requested by the draw or the callback is queued anew.
  frameScheduled_ = false;
  if (view_) view_->drawFrame();
  // std::exchange empties the member before the call, so the callback runs once and may set its
  // successor.
  if (auto callback = std::exchange(nextFrameCallback_, {})) callback();
}

void Engine::reloadSystemFonts() {
  if (view_) view_->reloadFonts();
  scheduleFrame();
}

std::optional<LRESULT> Engine::handleTopLevelWindowProc(HWND window, UINT message, WPARAM wParam,
                                                        LPARAM lParam) {
  return delegates_.dispatch(window, message, wParam, lParam);
}

}  // namespace quillet::engine::windows
