// The theme values of the user's "Personalize" settings in the registry
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize).
#pragma once

#include <windows.h>

#include <optional>

namespace quillet::host {

// The DWORD value of that name, or nothing when it is missing or of another
// type. "AppsUseLightTheme" decides the title bar, "SystemUsesLightTheme"
// the taskbar (and so the tray icon set).
std::optional<DWORD> readPersonalizeValue(const wchar_t* name);

}  // namespace quillet::host
