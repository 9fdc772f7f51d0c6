// The reference of the image-read benchmark: a plain GetClipboardData reader
// of the registered format "PNG". For "read <n>" it reads the clipboard n
// times in a row, copying the bytes out as a program would, and prints
// "read <milliseconds> <bytes>" for each.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/host/windows/programs/console_lines.h"

namespace {

void readPng(HWND window, UINT png) {
  const double start = quillet::test::microsecondsNow();
  std::vector<char> bytes;
  if (OpenClipboard(window)) {
    if (HANDLE data = GetClipboardData(png)) {
      if (const auto* locked = static_cast<const char*>(GlobalLock(data))) {
        bytes.assign(locked, locked + GlobalSize(data));
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  char line[64];
  std::snprintf(line, sizeof line, "read %.3f %zu",
                (quillet::test::microsecondsNow() - start) / 1000, bytes.size());
  quillet::test::say(line);
}

}  // namespace

int main() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  const UINT png = RegisterClipboardFormatW(L"PNG");
  quillet::test::say("ready");
  quillet::test::runCommandLoop(window, [window, png](const std::string& line) {
    if (line.rfind("read ", 0) == 0)
      for (int left = std::atoi(line.c_str() + 5); left > 0; --left) readPng(window, png);
  });
  return 0;
}
