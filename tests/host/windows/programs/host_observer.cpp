/*
 * Watches the host window and its tray icon from inside the process and hands each observation to
 * a callback as a codec map. observeHost stores the callback, hooks the messages sent to this
 * thread's windows, and patches the executable's import slot for Shell_NotifyIconW so that every
 * call goes through observedShellNotifyIcon, which calls the real function and then reports. A
 * tray icon is named by comparing its pixel bits with those of the program's icon resources 101 to
 * 110. postWhenTrayIconShown arms a one-shot trigger that the observed call fires. All state is
 * global and used on the thread that called observeHost.
 */
#include "tests/host/windows/programs/host_observer.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace quillet::test {

namespace {

using ShellNotifyIcon = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);

// Called without a check, so observeHost must set it before the hook or redirected call can fire.
std::function<void(codec::Map)> reportObservation;
// Taken from the import slot before it is overwritten; every observed call passes through it
// unchanged.
ShellNotifyIcon realShellNotifyIcon = nullptr;
struct Trigger {
  int resource;
  UINT message;
};
// At most one pending trigger: a new one replaces the old, and it is cleared once it fires.
std::optional<Trigger> trigger;

std::int64_t ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// The default time is taken at each call; observedShellNotifyIcon passes one taken before the real
// call.
void report(const char* event, codec::Map fields = {}, std::int64_t at = ticks()) {
  fields.emplace_back(codec::Value("event"), codec::Value(event));
  fields.emplace_back(codec::Value("ticks"), codec::Value(at));
  reportObservation(std::move(fields));
}

bool isHostWindow(HWND window) {
  wchar_t name[32] = {};
  // Names longer than the 32-character buffer come back cut short and so never match.
  return GetClassNameW(window, name, 32) > 0 && std::wcscmp(name, L"QuilletTrayPopup") == 0;
}

LRESULT CALLBACK watchSentMessage(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // A WH_CALLWNDPROCRET hook runs after the window procedure returned, so each report follows the
  // host's handling of the message.
  if (code == HC_ACTION && isHostWindow(sent->hwnd)) {
    if (sent->message == WM_WINDOWPOSCHANGED) {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
      // Moves and resizes carry neither flag and report nothing.
      if (position->flags & SWP_SHOWWINDOW) report("shown");
      if (position->flags & SWP_HIDEWINDOW) report("hidden");
    } else if (sent->message == WM_ACTIVATE) {
      report(LOWORD(sent->wParam) == WA_INACTIVE ? "deactivated" : "activated");
    } else if (sent->message == WM_APP + 1) {
      report("trayEvent",
             {{codec::Value("code"), codec::Value(std::int32_t(LOWORD(sent->lParam)))}});
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The pixels of an icon: its colour and mask bitmaps' bits.
std::vector<char> iconBits(HICON icon) {
  std::vector<char> bits;
  ICONINFO info{};
  // GetIconInfo makes bitmaps the caller must delete, hence DeleteObject below.
  if (!icon || !GetIconInfo(icon, &info)) return bits;
  for (HBITMAP bitmap : {info.hbmColor, info.hbmMask}) {
    BITMAP header{};
    if (!bitmap || !GetObjectW(bitmap, sizeof header, &header)) continue;
    const std::size_t at = bits.size();
    // Bytes per row times rows: a 16 x 16 monochrome mask has 2-byte rows, so 32 bytes.
    bits.resize(at + std::size_t(header.bmWidthBytes) * std::size_t(header.bmHeight));
    GetBitmapBits(bitmap, LONG(bits.size() - at), bits.data() + at);
    DeleteObject(bitmap);
  }
  return bits;
}

// The program's icon resource whose image this icon holds, loaded as the
// host loads its tray icons; 0 when none matches.
int resourceOf(HICON icon) {
  // Loaded once, at the small-icon size the host's tray icons use.
  static const std::vector<std::pair<int, std::vector<char>>> resources = [] {
    std::vector<std::pair<int, std::vector<char>>> loaded;
    for (int resource = 101; resource <= 110; ++resource) {
      HICON candidate = static_cast<HICON>(LoadImageW(
          GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON,
          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
      if (!candidate) continue;
      loaded.emplace_back(resource, iconBits(candidate));
      DestroyIcon(candidate);
    }
    return loaded;
  }();
  const std::vector<char> wanted = iconBits(icon);
  for (const auto& [resource, bits] : resources)
    if (!wanted.empty() && bits == wanted) return resource;
  return 0;
}

BOOL WINAPI observedShellNotifyIcon(DWORD message, PNOTIFYICONDATAW data) {
  const std::int64_t at = ticks();
  const BOOL ok = realShellNotifyIcon(message, data);
  // NIM_DELETE and calls without NIF_ICON report icon 0.
  const bool withIcon = data && (data->uFlags & NIF_ICON) && message != NIM_DELETE;
  const int resource = withIcon ? resourceOf(data->hIcon) : 0;
  report("tray",
         {{codec::Value("message"), codec::Value(std::int32_t(message))},
          {codec::Value("icon"), codec::Value(std::int32_t(resource))},
          {codec::Value("ok"), codec::Value(ok != FALSE)}},
         at);
  // Fires only on a successful call showing the armed resource; posting lets the host finish the
  // current message first.
  if (trigger && ok && resource == trigger->resource) {
    PostMessageW(data->hWnd, trigger->message, 0, 0);
    trigger.reset();
  }
  return ok;
}

// Points the program's import of SHELL32's Shell_NotifyIconW at the observer.
void redirectShellNotifyIcon() {
  // Walks the executable's headers in memory: DOS header, NT headers, then the import directory.
  auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* module =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       imports.VirtualAddress && module->Name; ++module) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + module->Name), "SHELL32.dll") != 0) continue;
    // OriginalFirstThunk lists the import names and FirstThunk the addresses the loader filled in;
    // both are walked in step.
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Imports by ordinal carry no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "Shell_NotifyIconW") != 0)
        continue;
      DWORD protection = 0;
      // The import slots may be read-only, so the page is made writable for the write and then
      // restored.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      realShellNotifyIcon = reinterpret_cast<ShellNotifyIcon>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(&observedShellNotifyIcon);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      // Only the first match is patched; with none, nothing is redirected.
      return;
    }
  }
}

}  // namespace

void observeHost(std::function<void(codec::Map)> report) {
  reportObservation = std::move(report);
  SetWindowsHookExW(WH_CALLWNDPROCRET, watchSentMessage, nullptr, GetCurrentThreadId());
  redirectShellNotifyIcon();
}

void postWhenTrayIconShown(int resource, unsigned message) {
  // Replaces any trigger armed before.
  trigger = Trigger{resource, message};
}

}  // namespace quillet::test
