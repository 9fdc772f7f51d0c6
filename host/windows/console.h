// The console of a GUI program: output goes to the console of the program
// that started it, or to a new one while a debugger is attached.
#pragma once

namespace quillet::host {

// Attaches to the parent's console; only when there is none and a debugger is
// attached, allocates a new console and re-opens standard output and
// standard error on it. Without either, the standard streams write nowhere.
void attachConsoleForOutput();

}  // namespace quillet::host
