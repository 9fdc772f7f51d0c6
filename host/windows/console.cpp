#include "host/windows/console.h"

#include <windows.h>

#include <io.h>
#include <cstdio>
#include <iostream>

namespace quillet::host {

void attachConsoleForOutput() {
  if (AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!IsDebuggerPresent() || !AllocConsole()) return;
  if (_wfreopen(L"CONOUT$", L"w", stdout) == nullptr) _dup2(_fileno(stdout), 1);
  if (_wfreopen(L"CONOUT$", L"w", stderr) == nullptr) _dup2(_fileno(stdout), 2);
  // The C++ streams follow the C streams again. This engine writes its
  // diagnostics through the C streams, so it needs no re-binding of its own.
  std::ios::sync_with_stdio();
}

}  // namespace quillet::host
