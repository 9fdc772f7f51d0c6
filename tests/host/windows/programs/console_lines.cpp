/*
 * Moves standard-input lines onto a window's message queue and runs the loop that handles them.
 * forwardInputLines reads on a detached thread and posts each line as a heap string;
 * runCommandLoop takes ownership on the window's thread and calls handle, stopping at the null
 * that marks the end of input.
 */
#include "tests/host/windows/programs/console_lines.h"

#include <memory>
#include <thread>

namespace quillet::test {

void forwardInputLines(HWND window) {
  std::thread([window] {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char chunk[4096];
    DWORD read = 0;
    // ReadFile failing or returning 0 bytes both end the reading, as at the end of input.
    while (ReadFile(input, chunk, sizeof chunk, &read, nullptr) && read > 0) {
      pending.append(chunk, read);
      std::size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        // Ownership passes with the message; when posting fails this thread deletes it. A last
        // line without '\n' stays in pending and is not posted.
        auto* line = new std::string(pending.substr(0, end));
        // Input "a\r\nb\n" yields "a" and "b".
        if (!line->empty() && line->back() == '\r') line->pop_back();
        pending.erase(0, end + 1);
        if (!PostMessageW(window, kInputLine, 0, reinterpret_cast<LPARAM>(line))) delete line;
      }
    }
    // lParam 0 tells runCommandLoop the input ended.
    PostMessageW(window, kInputLine, 0, 0);
  }).detach();
}

void runCommandLoop(HWND window, const std::function<void(const std::string&)>& handle) {
  forwardInputLines(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd != window || message.message != kInputLine) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      continue;
    }
    // Wrapped before the null check, so every line is freed even if handle throws.
    const std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(message.lParam));
    if (!line) return;
    handle(*line);
  }
}

void say(const std::string& line) {
  const std::string text = line + '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

double microsecondsNow() {
  // Computed once; with a frequency of 10,000,000 each tick is 0.1 microseconds.
  static const double perTick = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1e6 / double(frequency.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) * perTick;
}

}  // namespace quillet::test
