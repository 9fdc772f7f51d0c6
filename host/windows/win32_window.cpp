/*
 * Implements the base popup window. createScaled registers the class on first use, scales the
 * 96-dpi origin and size by the dpi of the monitor nearest the origin, and passes this object as
 * the creation parameter. routeWindowMessage binds that pointer to the handle and forwards later
 * messages to the virtual processMessage. releaseWindow is reached from the destructor and from
 * WM_DESTROY. It runs the destruction hook, destroys the window and unregisters the class once the
 * module-wide object count is zero.
 */
#include "host/windows/win32_window.h"

#include <dwmapi.h>

#include "engine/windows/dpi.h"
#include "host/windows/personalize.h"

namespace quillet::host {

namespace {

const wchar_t kWindowClass[] = L"QuilletTrayPopup";
constexpr int kProgramIcon = 101;
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkMode = 20;

// Counts live objects, not windows, so a WM_DESTROY of one window leaves the class registered
// while any object exists.
int liveWindowCount = 0;
bool popupClassRegistered = false;

void registerPopupClass() {
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = Win32Window::routeWindowMessage;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kProgramIcon));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
}

// Non-client dpi scaling exists from Windows 10 1607 on; looked up by name so
// that the program starts on older systems too.
void enableNonClientDpiScaling(HWND window) {
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (!user32) return;
  using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) enable(window);
  FreeLibrary(user32);
}

// Truncates toward zero: at 144 dpi (scale 1.5) a width of 301 becomes 451.
int scaled(int value, double scale) {
  return static_cast<int>(value * scale);
}

}  // namespace

Win32Window::Win32Window() {
  ++liveWindowCount;
}

Win32Window::~Win32Window() {
  // Decremented before releaseWindow so that the last object's release sees zero and unregisters
  // the class.
  --liveWindowCount;
  releaseWindow();
}

bool Win32Window::createScaled(const std::wstring& title, const Point& origin, const Size& size) {
  releaseWindow();
  if (!popupClassRegistered) {
    registerPopupClass();
    popupClassRegistered = true;
  }
  HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
  // 96 dpi is scale 1.0; at 120 dpi the scale is 1.25 and a width of 400 becomes 500 pixels.
  const double scale = engine::windows::dpiForMonitor(monitor) / 96.0;
  // Passing this lets routeWindowMessage bind the handle to the object at WM_NCCREATE, before
  // CreateWindowExW returns.
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, title.c_str(), WS_POPUP | WS_BORDER,
                                scaled(origin.x, scale), scaled(origin.y, scale),
                                scaled(size.width, scale), scaled(size.height, scale), nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
  if (!window) return false;
  applyTitleBarTheme(window);
  return onWindowCreated();
}

void Win32Window::releaseWindow() {
  onWindowDestroyed();
  // window_ is cleared before DestroyWindow because the resulting WM_DESTROY re-enters
  // releaseWindow through processMessage; that second call then finds no window to destroy.
  if (window_) {
    HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
  }
  if (liveWindowCount == 0) {
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
    popupClassRegistered = false;
  }
}

void Win32Window::embedChild(HWND content) {
  child_ = content;
  SetParent(content, window_);
  const RECT bounds = clientBounds();
  MoveWindow(content, bounds.left, bounds.top, bounds.right - bounds.left,
             bounds.bottom - bounds.top, TRUE);
  SetFocus(content);
}

RECT Win32Window::clientBounds() const {
  RECT bounds{};
  GetClientRect(window_, &bounds);
  return bounds;
}

void Win32Window::applyTitleBarTheme(HWND window) {
  const auto appsUseLight = readPersonalizeValue(L"AppsUseLightTheme");
  if (!appsUseLight) return;
  // The registry value is 0 when apps use the dark theme, so 0 turns the dark title bar on and any
  // other value turns it off.
  const BOOL dark = *appsUseLight == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof dark);
}

LRESULT CALLBACK Win32Window::routeWindowMessage(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no pointer in GWLP_USERDATA and fall through to
  // DefWindowProcW; from here on every message reaches processMessage.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Non-client dpi scaling has to be enabled while WM_NCCREATE is handled.
    enableNonClientDpiScaling(window);
    self->window_ = window;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
    return self->processMessage(window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // Cleared first so that releaseWindow does not call DestroyWindow on the window already
      // being destroyed.
      window_ = nullptr;
      releaseWindow();
      if (quitWhenClosed_) PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      if (child_) {
        const RECT bounds = clientBounds();
        MoveWindow(child_, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, TRUE);
      }
      return 0;
    case WM_ACTIVATE:
      if (child_) SetFocus(child_);
      return 0;
    case WM_DPICHANGED: {
      // lParam carries the rectangle the system suggests for the new dpi; applying it rescales the
      // window as it moves between monitors.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      applyTitleBarTheme(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The default hooks report success and release nothing; subclasses override them.
bool Win32Window::onWindowCreated() {
  return true;
}

void Win32Window::onWindowDestroyed() {}

}  // namespace quillet::host
