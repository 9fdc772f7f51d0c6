// quillet_desk.exe: the Windows host program. It owns the process, the pop-up
// window and the tray icon, and runs the app module in the engine.
#include <windows.h>
#include <objbase.h>

#include "host/windows/command_line.h"
#include "host/windows/console.h"
#include "host/windows/host_window.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  quillet::host::attachConsoleForOutput();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  quillet::engine::windows::EngineProject project;
  project.assetsPath = L"data\\assets";
  project.icuDataPath = L"data\\icudtl.dat";
  project.appModulePath = L"data\\app.so";
  project.arguments = quillet::host::entryArguments(GetCommandLineW());

  auto window = std::make_unique<quillet::host::HostWindow>(project);
  if (!window->createScaled(L"Quillet", {10, 10}, {360, 700})) return 1;
  window->setQuitWhenClosed(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  window.reset();
  return 0;
}
