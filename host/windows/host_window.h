// HostWindow: the program's one window, the pop-up that holds the app's view.
//
// When the window is created it starts the engine's view with the app
// module, registers the plug-ins in their fixed order, opens the image and
// feedback channels, embeds the view and adds the tray icon once the first
// frame is drawn (or, when the shell refuses the icon, shows the pop-up at
// the mouse position). Its message handler is the hub of the host: tray
// icon events, the taskbar's restart ("TaskbarCreated"), theme changes, the
// tray animation's timer, the de-duplication of clipboard updates, the
// engine's top-level window hook, hiding on deactivation, font changes and
// the end of the user's session, which ends the program as "Quit" does.
// Destroying the window tells the app that it ends and waits for it, then
// removes the tray icon, frees the icons and drops the view.
//
// The tray icon, its menu and the pop-up placement are in
// host_window_tray.cpp; the copy feedback in host_window_feedback.cpp.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/method_channel.h"
#include "engine/windows/view_controller.h"
#include "host/windows/win32_window.h"

namespace quillet::host {

// The fixed numbers of the tray icon and its animation.
constexpr UINT kTrayCallbackMessage = WM_APP + 1;  // 0x8001
constexpr UINT kTrayIconId = 1;
constexpr UINT_PTR kAnimationTimerId = 0x8002;
constexpr UINT kAnimationPeriodMs = 115;
// Ends the double-click time of an opening click, after which a pop-up that
// lost the activation meanwhile hides (see WM_ACTIVATE in host_window.cpp).
constexpr UINT_PTR kDoubleClickTimerId = 0x8003;

inline constexpr const char* kFeedbackChannel = "com.vessant.orrel.quillet.windows.feedback";

class HostWindow : public Win32Window {
 public:
  explicit HostWindow(const engine::windows::EngineProject& project);
  ~HostWindow() override;

 protected:
  LRESULT processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool onWindowCreated() override;
  void onWindowDestroyed() override;

 private:
  // Tray icon, menu and placement (host_window_tray.cpp).
  static bool readTaskbarIsLight();
  HICON trayIconFor(bool light, std::size_t frame);
  bool addTrayIcon();
  bool showTrayIconImage(HICON icon);
  void showTrayMenu(POINT point);
  void showPopupNearTray(POINT point);
  bool recordHoldsIcon() const { return trayIconData.hIcon != nullptr; }

  // Where the pointer was at a moment of the tray icon's clicks.
  struct PointerMoment {
    POINT point;
    DWORD ticks;
  };
  // Whether the pop-up was hidden by losing the activation to a press of a
  // mouse button, within the double-click time, while the pointer was at
  // this point: the press of the click on the tray icon that selects it now
  // took the activation.
  bool hiddenByThisClicksPress(POINT point) const;
  // Whether a click at this point, now, is the second click of a double
  // click whose first click opened the pop-up.
  bool isSecondClickOfOpeningDoubleClick(POINT point) const;
  // Whether `moment` lies at most the double-click time back and at most
  // (dx, dy) away from point.
  static bool isRecentAt(const std::optional<PointerMoment>& moment, POINT point, int dx, int dy);

  // Copy feedback (host_window_feedback.cpp).
  void handleFeedbackCall(const codec::MethodCall& call, codec::MethodResult& result);
  void stepTrayAnimation();

  NOTIFYICONDATAW trayIconData{};
  HICON trayIconCache[2][4] = {};
  bool taskbarIsLight = false;
  std::size_t animationFrame = 0;
  UINT taskbarCreatedMessage = 0;
  DWORD lastClipboardSequence = 0;
  std::optional<PointerMoment> hiddenByDeactivation;
  std::optional<PointerMoment> openedByClick;
  bool ending = false;
  engine::windows::EngineProject project;
  std::unique_ptr<engine::windows::ViewController> viewController;
};

}  // namespace quillet::host
