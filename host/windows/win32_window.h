// Win32Window: the host's base window, one top-level window of the class
// "QuilletTrayPopup".
//
// The window is a bordered tool window without a caption (no taskbar button,
// not in the task switcher), created hidden and scaled to the dpi of the
// monitor it starts on. Every message goes to the virtual processMessage; an
// embedded child (the engine's view) fills the client area; dpi changes and
// the system's light or dark app theme are followed; destroying the window
// posts the quit message when setQuitWhenClosed(true) was called.
//
// The class is registered at the first creation and unregistered when the
// last window object goes (not at WM_DESTROY, while the object still lives).
#pragma once

#include <windows.h>

#include <string>

namespace quillet::host {

class Win32Window {
 public:
  struct Point {
    int x;
    int y;
  };
  struct Size {
    int width;
    int height;
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window (replacing an earlier one of this object) with origin
  // and size in 96-dpi units. True when the window exists and
  // onWindowCreated returned true.
  bool createScaled(const std::wstring& title, const Point& origin, const Size& size);

  // Runs onWindowDestroyed, destroys the window if it exists and unregisters
  // the class when no window object is alive.
  void releaseWindow();

  // Makes content a child of the window, filling its client area, with the
  // keyboard focus.
  void embedChild(HWND content);

  HWND windowHandle() const { return window_; }
  RECT clientBounds() const;
  void setQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }

  // Dark title bar when the user's apps use the dark theme
  // ("AppsUseLightTheme" = 0); unchanged when the value cannot be read.
  static void applyTitleBarTheme(HWND window);

  // The window procedure of the class.
  static LRESULT CALLBACK routeWindowMessage(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);

 protected:
  virtual LRESULT processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool onWindowCreated();
  virtual void onWindowDestroyed();

 private:
  bool quitWhenClosed_ = false;
  HWND window_ = nullptr;
  HWND child_ = nullptr;
};

}  // namespace quillet::host
