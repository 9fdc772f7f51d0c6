#include "host/windows/host_window.h"

#include <algorithm>
#include <cstdlib>

#include "host/windows/image_channel.h"
#include "plugins/clipboard_watcher/windows/clipboard_watcher_plugin.h"
#include "plugins/hot_key/windows/hot_key_plugin.h"
#include "plugins/text_clipboard/windows/text_clipboard_plugin.h"
#include "plugins/url_launcher/windows/url_launcher_plugin.h"

namespace quillet::host {

HostWindow::HostWindow(const engine::windows::EngineProject& project) : project(project) {}

HostWindow::~HostWindow() {
  // After a WM_DESTROY this finds nothing left to do; when the message loop
  // ended without one, the tray icon goes and the view is dropped now.
  releaseWindow();
  viewController.reset();
}

bool HostWindow::onWindowCreated() {
  if (!Win32Window::onWindowCreated()) return false;

  const RECT frame = clientBounds();
  viewController = std::make_unique<engine::windows::ViewController>(
      frame.right - frame.left, frame.bottom - frame.top, project);
  if (!viewController->engine() || !viewController->view()) return false;
  engine::windows::Engine* engine = viewController->engine();

  // The fixed order of registration. The cloud services' plug-ins and the
  // database engine's plug-in belong to the app module's toolkit, which this
  // engine does not run; their places in the order stay between the watcher
  // and the hot keys.
  plugins::registerTextClipboardPlugin(engine->registrarForPlugin("text_clipboard"));
  plugins::registerClipboardWatcherPlugin(engine->registrarForPlugin("clipboard_watcher"));
  plugins::registerHotKeyPlugin(engine->registrarForPlugin("hot_key"));
  plugins::registerUrlLauncherPlugin(engine->registrarForPlugin("url_launcher"));

  openImageChannel(engine->messenger(), windowHandle());
  codec::MethodChannel(engine->messenger(), kFeedbackChannel)
      .setMethodCallHandler(
          [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
            handleFeedbackCall(call, *result);
          });

  embedChild(viewController->view()->windowHandle());
  lastClipboardSequence = GetClipboardSequenceNumber();
  taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");

  engine->setNextFrameCallback([this] {
    if (addTrayIcon()) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    showPopupNearTray(cursor);
  });
  viewController->forceRedraw();
  return true;
}

LRESULT HostWindow::processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayCallbackMessage) {
    // The app's end runs the message loop: the pop-up does not open again.
    if (ending) return 0;
    // Version 4: the event in the low word of lParam, the anchor point in
    // wParam as two signed 16-bit numbers.
    const POINT point{static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))};
    switch (LOWORD(lParam)) {
      case WM_CONTEXTMENU:
        showTrayMenu(point);
        // The menu's press, or its closing, may have taken the activation
        // from the pop-up and hidden it: no left click of the icon did that.
        hiddenByDeactivation.reset();
        break;
      case NIN_SELECT:
      case NIN_KEYSELECT: {
        const bool clicked = LOWORD(lParam) == NIN_SELECT;
        KillTimer(window, kDoubleClickTimerId);
        // The second click of a double click opens, as the first did: the
        // pop-up stays (its press did not hide it, see WM_ACTIVATE below).
        if (clicked && isSecondClickOfOpeningDoubleClick(point)) {
          openedByClick.reset();
          if (IsWindowVisible(window))
            SetForegroundWindow(window);
          else
            showPopupNearTray(point);
          break;
        }
        // Pressing the icon activates the shell, so a visible pop-up is
        // already hidden by its deactivation when the selection arrives:
        // that click closes it rather than opening it again.
        const bool closedByThisClick = clicked && hiddenByThisClicksPress(point);
        hiddenByDeactivation.reset();
        openedByClick.reset();
        if (IsWindowVisible(window)) {
          ShowWindow(window, SW_HIDE);
        } else if (!closedByThisClick) {
          showPopupNearTray(point);
          if (clicked) openedByClick = PointerMoment{point, GetTickCount()};
        }
        break;
      }
      default:
        break;
    }
    return 0;
  }

  if (taskbarCreatedMessage != 0 && message == taskbarCreatedMessage && recordHoldsIcon()) {
    addTrayIcon();  // the taskbar was restarted
    return 0;
  }

  if (message == WM_TIMER && wParam == kAnimationTimerId) {
    if (animationFrame != 0) stepTrayAnimation();
    return 0;
  }

  if (message == WM_TIMER && wParam == kDoubleClickTimerId) {
    // The double-click time of the opening click is over without a second
    // click: a pop-up that lost the activation meanwhile hides now.
    KillTimer(window, kDoubleClickTimerId);
    openedByClick.reset();
    if (IsWindowVisible(window) && GetForegroundWindow() != window) ShowWindow(window, SW_HIDE);
    return 0;
  }

  if ((message == WM_SETTINGCHANGE || message == WM_THEMECHANGED) && recordHoldsIcon()) {
    const bool light = readTaskbarIsLight();
    if (light != taskbarIsLight) {
      HICON rest = trayIconFor(light, 0);
      HICON current = trayIconFor(light, animationFrame);
      if (rest && current && showTrayIconImage(current)) {
        trayIconData.hIcon = rest;
        taskbarIsLight = light;
      }
    }
  }

  if (message == WM_CLIPBOARDUPDATE) {
    // The system may announce one change more than once; the app hears of
    // each clipboard content once.
    const DWORD sequence = GetClipboardSequenceNumber();
    if (sequence != 0 && sequence == lastClipboardSequence) return 0;
    lastClipboardSequence = sequence;
  }

  if (viewController) {
    if (auto result = viewController->handleTopLevelWindowProc(window, message, wParam, lParam))
      return *result;
  }

  if (message == WM_ENDSESSION && wParam) {
    // The session ends: as at "Quit", and all of it before this returns,
    // since the system may end the process as soon as it has.
    DestroyWindow(window);
    return 0;
  }

  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
    POINT cursor{};
    const bool haveCursor = GetCursorPos(&cursor) != 0;
    // The press of a double click's second click on the icon takes the
    // activation; hiding now and showing again on its selection would
    // flicker, so the pop-up waits for that selection until the opening
    // click's double-click time is over (kDoubleClickTimerId), and hides
    // then unless it has the activation again.
    if (haveCursor && IsWindowVisible(window) && isSecondClickOfOpeningDoubleClick(cursor)) {
      const UINT doubleClickTime = GetDoubleClickTime();
      const UINT elapsed = GetTickCount() - openedByClick->ticks;
      const UINT left = doubleClickTime - std::min(elapsed, doubleClickTime);
      if (SetTimer(window, kDoubleClickTimerId, std::max<UINT>(left, USER_TIMER_MINIMUM), nullptr))
        return 0;
    }
    // Only a press takes the activation as a click on the icon does; another
    // window that takes it (a program, a key) leaves the next click alone,
    // wherever the pointer rests.
    const bool pressed = GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0 ||
                         GetAsyncKeyState(VK_MBUTTON) < 0;
    const bool hiding = haveCursor && pressed && IsWindowVisible(window);
    ShowWindow(window, SW_HIDE);
    // Timed from the end of the hide: the selection of the press that took
    // the activation waits for it (under Wine without a window manager a
    // hide takes about 2 s).
    if (hiding) hiddenByDeactivation = PointerMoment{cursor, GetTickCount()};
    return 0;
  }

  if (message == WM_FONTCHANGE && viewController && viewController->engine())
    viewController->engine()->reloadSystemFonts();

  return Win32Window::processMessage(window, message, wParam, lParam);
}

void HostWindow::onWindowDestroyed() {
  // The app ends first, while all that it may use still works.
  if (viewController && viewController->engine()) {
    ending = true;
    viewController->engine()->endApp();
  }
  if (animationFrame != 0) {
    KillTimer(windowHandle(), kAnimationTimerId);
    animationFrame = 0;
  }
  if (recordHoldsIcon()) {
    Shell_NotifyIconW(NIM_DELETE, &trayIconData);
    trayIconData = NOTIFYICONDATAW{};
  }
  for (auto& set : trayIconCache) {
    for (HICON& icon : set) {
      if (icon) DestroyIcon(icon);
      icon = nullptr;
    }
  }
  if (viewController) {
    auto controller = std::move(viewController);
    controller.reset();
  }
}

bool HostWindow::hiddenByThisClicksPress(POINT point) const {
  return isRecentAt(hiddenByDeactivation, point, GetSystemMetrics(SM_CXDRAG),
                    GetSystemMetrics(SM_CYDRAG));
}

bool HostWindow::isSecondClickOfOpeningDoubleClick(POINT point) const {
  return isRecentAt(openedByClick, point, GetSystemMetrics(SM_CXDOUBLECLK) / 2,
                    GetSystemMetrics(SM_CYDOUBLECLK) / 2);
}

bool HostWindow::isRecentAt(const std::optional<PointerMoment>& moment, POINT point, int dx,
                            int dy) {
  if (!moment || GetTickCount() - moment->ticks > GetDoubleClickTime()) return false;
  return std::abs(moment->point.x - point.x) <= dx && std::abs(moment->point.y - point.y) <= dy;
}

}  // namespace quillet::host
