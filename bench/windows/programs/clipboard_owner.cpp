// The other program on the desktop in the Windows benchmarks: it changes the
// clipboard on command.
//   "text"        puts a new text; prints "set <microseconds> <sequence>":
//                 the time before it opened the clipboard and the sequence
//                 number once it closed it
//   "png <path>"  puts the file's bytes as the registered format "PNG";
//                 prints "ok <bytes>" or "error"
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/windows/programs/console_lines.h"

namespace {

bool put(HWND window, UINT format, const void* bytes, std::size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return false;
  if (void* target = GlobalLock(memory)) {
    std::memcpy(target, bytes, size);
    GlobalUnlock(memory);
  }
  // Wine's bridge to the X clipboard opens the clipboard after each change
  // for a moment: wait for it as a program would.
  bool opened = false;
  for (int attempt = 0; attempt < 500 && !(opened = OpenClipboard(window)); ++attempt) Sleep(1);
  bool done = false;
  if (opened) {
    EmptyClipboard();
    done = SetClipboardData(format, memory) != nullptr;
    CloseClipboard();
  }
  if (!done) GlobalFree(memory);
  return done;
}

std::vector<char> fileBytes(const std::string& path) {
  std::vector<char> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    std::size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + read);
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

int main() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  quillet::test::say("ready");
  int changes = 0;
  quillet::test::runCommandLoop(window, [window, &changes](const std::string& line) {
    char answer[96];
    if (line == "text") {
      const std::wstring text = L"change " + std::to_wstring(++changes);
      const double start = quillet::test::microsecondsNow();
      const bool done =
          put(window, CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
      std::snprintf(answer, sizeof answer, done ? "set %.1f %lu" : "error", start,
                    GetClipboardSequenceNumber());
      quillet::test::say(answer);
    } else if (line.rfind("png ", 0) == 0) {
      const std::vector<char> bytes = fileBytes(line.substr(4));
      const bool done = !bytes.empty() &&
                        put(window, RegisterClipboardFormatW(L"PNG"), bytes.data(), bytes.size());
      std::snprintf(answer, sizeof answer, done ? "ok %zu" : "error", bytes.size());
      quillet::test::say(answer);
    }
  });
  return 0;
}
