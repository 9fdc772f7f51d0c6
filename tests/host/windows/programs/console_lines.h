// What the Windows programs of the Wine tests and benchmarks share: command
// lines read from standard input on a thread of their own and handed to a
// window's thread, answers written straight to standard output, and the time
// on the clock that every process of one Wine session shares.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace quillet::test {

// The message that carries one input line to a window: lParam is a
// std::string* that the receiver deletes, or null at the end of the input.
inline constexpr UINT kInputLine = WM_APP + 21;

// Starts reading standard input; each line is posted to the window (whose
// thread's message loop sees it).
void forwardInputLines(HWND window);

// Reads standard input for the window and runs the thread's message loop,
// handing each line to handle, until the input ends or WM_QUIT comes.
void runCommandLoop(HWND window, const std::function<void(const std::string&)>& handle);

// Writes one line to standard output, unbuffered.
void say(const std::string& line);

// QueryPerformanceCounter in microseconds.
double microsecondsNow();

}  // namespace quillet::test
