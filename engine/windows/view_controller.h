// ViewController: the engine and its view, as the host window creates them.
//
//   ViewController controller(width, height, project);  // physical pixels
//   if (!controller.engine() || !controller.view()) ...  // creation failed
//   embedChild(controller.view()->windowHandle());
//   if (auto result = controller.handleTopLevelWindowProc(...)) ...handled
//
// The view is a child window (hidden below a message-only parent until the
// host embeds it) that the app may draw into.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "engine/windows/engine.h"

namespace quillet::engine::windows {

class View {
 public:
  View(int width, int height);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  HWND windowHandle() const { return window_; }

  // Draws the view: on screen when it is visible, else into an off-screen
  // bitmap of its size.
  void drawFrame();
  void reloadFonts();

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void paint(HDC dc);

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
};

class ViewController {
 public:
  ViewController(int width, int height, const EngineProject& project);
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // Null when the engine (or the app module) could not be started.
  Engine* engine() const { return engine_.get(); }
  // Null when the view could not be created.
  View* view() const { return view_.get(); }

  void forceRedraw();

  std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam);

 private:
  std::unique_ptr<View> view_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace quillet::engine::windows
