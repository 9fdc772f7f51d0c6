// The reference of the clipboard-change benchmark: the least a Windows
// program does to learn of a clipboard change. A hidden window registered
// with AddClipboardFormatListener prints "ready", then for every
// WM_CLIPBOARDUPDATE "changed <microseconds> <sequence number>".
#include <windows.h>

#include <cstdio>

#include "tests/host/windows/programs/console_lines.h"

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLIPBOARDUPDATE) {
    const double now = quillet::test::microsecondsNow();
    char line[64];
    std::snprintf(line, sizeof line, "changed %.1f %lu", now, GetClipboardSequenceNumber());
    quillet::test::say(line);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"BareClipboardListener";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 1, 1,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window || !AddClipboardFormatListener(window)) return 1;
  quillet::test::say("ready");
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
