/*
 * Implements a GDI child window that shows a centred text in the system message font, and the
 * controller that creates it and starts an Engine on it. The window procedure finds its View
 * through the pointer passed at creation and clears the handle when the window is destroyed.
 * drawFrame paints on screen when the view and its root are visible, else into a memory bitmap.
 * The controller keeps the engine only when run() succeeds, and destroys the engine before the
 * view.
 */
#include "engine/windows/view_controller.h"

#include <cstdio>

namespace quillet::engine::windows {

namespace {

const wchar_t kViewClass[] = L"QuilletEngineView";

HFONT messageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectW(&metrics.lfMessageFont);
  return nullptr;
}

}  // namespace

View::View(int width, int height) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kViewClass;
  RegisterClassW(&windowClass);  // a second view finds it registered
  font_ = messageFont();
  // Passes this as the creation parameter; windowProc stores it so later messages reach this View.
  window_ = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                            HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
}

View::~View() {
  if (window_) DestroyWindow(window_);
  if (font_) DeleteObject(font_);
}

LRESULT CALLBACK View::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // Messages arriving before WM_NCCREATE find no stored pointer and get only the default
    // handling.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (view) view->paint(dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // paint() covers the whole client area
    case WM_NCDESTROY:
      // Clears the handle so drawFrame and the destructor do not touch a destroyed window.
      if (view) view->window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void View::paint(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  // Keeps the DC's previous font so it can be put back after drawing.
  HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(dc, L"Quillet", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) SelectObject(dc, old);
}

void View::drawFrame() {
  if (!window_) return;
  if (IsWindowVisible(window_) && GetAncestor(window_, GA_PARENT) != nullptr &&
      IsWindowVisible(GetAncestor(window_, GA_ROOT))) {
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return;
  }
  // Hidden: the frame is drawn off screen, so that whoever waits for it (the
  // host adds its tray icon then) does not wait for the window to be shown.
  RECT client;
  GetClientRect(window_, &client);
  // A zero-sized client area cannot back a bitmap, so nothing is drawn.
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC screen = GetDC(window_);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    paint(memory);
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(window_, screen);
}

void View::reloadFonts() {
  // The current font is kept when a new one cannot be created.
  if (HFONT font = messageFont()) {
    if (font_) DeleteObject(font_);
    font_ = font;
  }
}

ViewController::ViewController(int width, int height, const EngineProject& project) {
  auto view = std::make_unique<View>(width, height);
  if (!view->windowHandle()) {
    std::fprintf(stderr, "Failed to create view controller.\n");
    return;
  }
  view_ = std::move(view);
  auto engine = std::make_unique<Engine>(project, view_.get());
  // On failure engine() stays null while view() remains set.
  if (engine->run()) engine_ = std::move(engine);
}

ViewController::~ViewController() {
  // Resets the engine first because it was given a pointer to the view.
  engine_.reset();
  view_.reset();
}

void ViewController::forceRedraw() {
  if (engine_) engine_->scheduleFrame();
}

std::optional<LRESULT> ViewController::handleTopLevelWindowProc(HWND window, UINT message,
                                                                WPARAM wParam, LPARAM lParam) {
  if (!engine_) return std::nullopt;
  return engine_->handleTopLevelWindowProc(window, message, wParam, lParam);
}

}  // namespace quillet::engine::windows
