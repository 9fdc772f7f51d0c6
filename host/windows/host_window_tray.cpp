// The tray icon with the icon set that suits the taskbar's theme, the
// two-item tray menu in the user's language and the pop-up's placement next
// to the icon.
#include "engine/windows/dpi.h"
#include "engine/windows/ui_languages.h"
#include "host/common/popup_placement.h"
#include "host/common/tray_menu_texts.h"
#include "host/windows/host_window.h"
#include "host/windows/personalize.h"

namespace quillet::host {

namespace {

// Icon group resources by taskbar theme (0 dark, 1 light) and frame.
constexpr int kTrayIconResources[2][4] = {{106, 107, 108, 109}, {110, 102, 103, 104}};

// TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is dismissed, so both ids must stay
// nonzero.
constexpr UINT kMenuOpen = 1;
constexpr UINT kMenuQuit = 2;

}  // namespace

// A missing or unreadable value counts as a dark taskbar.
bool HostWindow::readTaskbarIsLight() {
  const auto value = readPersonalizeValue(L"SystemUsesLightTheme");
  return value && *value != 0;
}

// Each icon is loaded once at small-icon size and kept per theme and frame; a failed load leaves
// its cell null, so the next call tries again.
HICON HostWindow::trayIconFor(bool light, std::size_t frame) {
  if (frame > 3) return nullptr;
  HICON& cell = trayIconCache[light ? 1 : 0][frame];
  if (!cell) {
    cell = static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTrayIconResources[light ? 1 : 0][frame]),
        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  }
  return cell;
}

// The theme is read afresh on each add, so an add after "TaskbarCreated" picks the set that suits
// the taskbar then; the record's other fields are filled only while it holds no icon.
bool HostWindow::addTrayIcon() {
  const bool light = readTaskbarIsLight();
  HICON icon = trayIconFor(light, 0);
  if (!icon) return false;
  if (!recordHoldsIcon()) {
    trayIconData.cbSize = sizeof(NOTIFYICONDATAW);
    trayIconData.hWnd = windowHandle();
    trayIconData.uID = kTrayIconId;
    trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    trayIconData.uCallbackMessage = kTrayCallbackMessage;
    wcscpy_s(trayIconData.szTip, L"Quillet");
  }
  // Stored before the add: when the shell refuses it, the icon is added at
  // the next "TaskbarCreated".
  trayIconData.hIcon = icon;
  taskbarIsLight = light;
  if (!Shell_NotifyIconW(NIM_ADD, &trayIconData)) return false;
  // Version 4 is asked only once the add succeeded, and changes the form of the callback messages.
  trayIconData.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &trayIconData);
  return true;
}

// Changes only the shown image on a copy of the record, so trayIconData.hIcon keeps frame 0 for
// the animation's end to restore.
bool HostWindow::showTrayIconImage(HICON icon) {
  NOTIFYICONDATAW copy = trayIconData;
  copy.hIcon = icon;
  copy.uFlags = NIF_ICON;
  return Shell_NotifyIconW(NIM_MODIFY, &copy) != FALSE;
}

void HostWindow::showTrayMenu(POINT point) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const TrayMenuTexts texts = chooseTrayMenuTexts(engine::windows::preferredUiLanguages());
  AppendMenuW(menu, MF_STRING, kMenuOpen, texts.open.c_str());
  AppendMenuW(menu, MF_STRING, kMenuQuit, texts.quit.c_str());

  HWND window = windowHandle();
  // The window must be in the foreground for the menu to close on a click elsewhere, and the
  // posted WM_NULL lets it close properly.
  SetForegroundWindow(window);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x,
      point.y, 0, window, nullptr));
  DestroyMenu(menu);
  PostMessageW(window, WM_NULL, 0, 0);

  if (chosen == kMenuOpen)
    showPopupNearTray(point);
  else if (chosen == kMenuQuit)
    PostMessageW(window, WM_CLOSE, 0, 0);
  else
    Shell_NotifyIconW(NIM_SETFOCUS, &trayIconData);
}

void HostWindow::showPopupNearTray(POINT point) {
  // Without a view there is nothing to show.
  if (!viewController) return;
  HWND window = windowHandle();

  std::optional<ScreenRect> iconRect;
  NOTIFYICONIDENTIFIER identifier{};
  identifier.cbSize = sizeof identifier;
  identifier.hWnd = window;
  identifier.uID = kTrayIconId;
  RECT shell{};
  // When the shell cannot tell the icon's rectangle, trayAnchor gets nothing and the click point.
  if (SUCCEEDED(Shell_NotifyIconGetRect(&identifier, &shell)))
    iconRect = ScreenRect{shell.left, shell.top, shell.right, shell.bottom};
  const ScreenRect anchor = trayAnchor(iconRect, point.x, point.y);

  const RECT anchorRect{anchor.left, anchor.top, anchor.right, anchor.bottom};
  // The monitor nearest the anchor supplies the work area and the DPI for placement.
  HMONITOR monitor = MonitorFromRect(&anchorRect, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return;
  const ScreenRect work{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};

  const auto placed =
      placePopupNearTray(anchor, work, static_cast<int>(engine::windows::dpiForMonitor(monitor)));
  // When no placement fits, the window stays as it was.
  if (!placed) return;
  SetWindowPos(window, HWND_TOPMOST, placed->left, placed->top, placed->width(), placed->height(),
               SWP_SHOWWINDOW);
  SetForegroundWindow(window);
  viewController->forceRedraw();
}

}  // namespace quillet::host
