// The other programs on the Windows desktop of the Wine tests, in one helper
// that takes one command a line on standard input and answers one line
// ("ok ..." or "error ...") on standard output:
//   set <dib|dibv5|png|text> <file>  empties the clipboard and puts the file's bytes
//                                    there in that format (it stays the owner)
//   read <dib|dibv5|png|text> <file> writes that format's bytes to the file
//   empty                            empties the clipboard (it stays the owner)
//   formats                          the formats on the clipboard, by number
//   hold <ms>                        opens the clipboard, answers, keeps it for ms
//   silent <ms> <format>...          empties the clipboard and offers those formats
//                                    (dib, dibv5, png, text) rendered on request
//                                    (SetClipboardData with no data); for ms it then
//                                    answers no WM_RENDERFORMAT, and after that it
//                                    answers each without rendering
//   owner                            "ok 1" when this helper owns the clipboard
//   trust <pem file>                 adds the certificate authority to the machine's roots
//   keys                             presses and releases Alt+C
//   listen                           starts a bare clipboard listener (AddClipboardFormatListener)
//   heard                            answers "ok <count>": the notifications it had
//   focus                            shows a window of its own at the bottom left of
//                                    the screen and makes it the foreground window
//   dword <name> <value|-> <key>     sets (or with "-" deletes) a DWORD value under
//                                    HKEY_CURRENT_USER\<key> (the rest of the line)
//   setting-changed                  broadcasts WM_SETTINGCHANGE ("ImmersiveColorSet"), as
//                                    Windows does when the theme changes
//   restart-taskbar                  what a restarted taskbar does: the quillet_desk
//                                    icon is gone, and "TaskbarCreated" is broadcast
//   end-session                      what the system does to the quillet_desk window at
//                                    log-off: sends WM_QUERYENDSESSION, then WM_ENDSESSION
//                                    (true); answers "ok <query result> <ticks>", ticks
//                                    (QueryPerformanceCounter) taken when the second
//                                    send has returned
// Paths are Windows paths (Z:\...). Messages are pumped between commands.
// The helper ends when its standard input does.
#include <windows.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/windows/programs/console_lines.h"

namespace {

HWND window = nullptr;
long heardCount = 0;
DWORD silentUntil = 0;  // GetTickCount()

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLIPBOARDUPDATE) {
    ++heardCount;
    return 0;
  }
  if (message == WM_RENDERFORMAT) {
    // A program that hangs while it renders: nothing else of it runs either.
    const LONG left = LONG(silentUntil - GetTickCount());
    if (left > 0) Sleep(DWORD(left));
    return 0;
  }
  if (message == WM_RENDERALLFORMATS || message == WM_DESTROYCLIPBOARD) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

UINT formatOf(const std::wstring& name) {
  if (name == L"dib") return CF_DIB;
  if (name == L"dibv5") return CF_DIBV5;
  if (name == L"text") return CF_UNICODETEXT;
  if (name == L"png") return RegisterClipboardFormatW(L"PNG");
  return 0;
}

bool readFile(const std::wstring& path, std::vector<char>& bytes) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return false;
  char chunk[65536];
  std::size_t read;
  while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + read);
  std::fclose(file);
  return true;
}

void answer(const std::string& line) {
  quillet::test::say(line);
}

// The clipboard is shared: another program (Wine's own bridge to the X
// clipboard, which exports a large text for a while) may hold it open for a
// moment. Windows programs retry; so does the helper, for up to 5 s.
bool openClipboard() {
  for (int attempt = 0; attempt < 250; ++attempt) {
    if (OpenClipboard(window)) return true;
    Sleep(20);
  }
  return false;
}

void takeFocus() {
  static HWND own =
      CreateWindowExW(0, L"QuilletWineHelper", L"helper", WS_POPUP | WS_BORDER, 0, 600, 200, 100,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(own, SW_SHOW);
  SetForegroundWindow(own);
  answer(GetForegroundWindow() == own ? "ok" : "error foreground");
}

void setDword(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &opened, nullptr) != ERROR_SUCCESS)
    return answer("error key");
  LSTATUS status;
  if (value == L"-") {
    status = RegDeleteValueW(opened, name.c_str());
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
  } else {
    const DWORD number = DWORD(_wtoi(value.c_str()));
    status = RegSetValueExW(opened, name.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&number), sizeof number);
  }
  RegCloseKey(opened);
  answer(status == ERROR_SUCCESS ? "ok" : "error value");
}

void restartTaskbar() {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = FindWindowW(L"QuilletTrayPopup", nullptr);
  icon.uID = 1;
  if (!icon.hWnd || !Shell_NotifyIconW(NIM_DELETE, &icon)) return answer("error delete");
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  answer("ok");
}

void endSession() {
  HWND host = FindWindowW(L"QuilletTrayPopup", nullptr);
  if (!host) return answer("error window");
  DWORD_PTR query = 0;
  if (!SendMessageTimeoutW(host, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000,
                           &query))
    return answer("error query");
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(host, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000,
                           &ignored))
    return answer("error end");
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  answer("ok " + std::to_string(query) + " " + std::to_string(now.QuadPart));
}

void setClipboard(UINT format, const std::wstring& path) {
  std::vector<char> bytes;
  if (format == 0 || !readFile(path, bytes)) return answer("error file");
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  void* target = block ? GlobalLock(block) : nullptr;
  if (!target) return answer("error memory");
  std::memcpy(target, bytes.data(), bytes.size());
  GlobalUnlock(block);
  if (!openClipboard()) {
    GlobalFree(block);
    return answer("error open");
  }
  EmptyClipboard();
  const bool set = SetClipboardData(format, block) != nullptr;
  CloseClipboard();
  if (!set) GlobalFree(block);
  answer(set ? "ok" : "error set");
}

void offerSilently(const std::wstring& milliseconds, const std::wstring& formats) {
  if (!openClipboard()) return answer("error open");
  EmptyClipboard();
  bool set = true;
  for (std::size_t at = 0; at < formats.size();) {
    const std::size_t space = formats.find(L' ', at);
    const UINT format = formatOf(formats.substr(at, space - at));
    // No data: the system asks for it with WM_RENDERFORMAT when it is read.
    if (format != 0) SetClipboardData(format, nullptr);
    set = set && format != 0;
    at = space == std::wstring::npos ? formats.size() : space + 1;
  }
  CloseClipboard();
  silentUntil = GetTickCount() + DWORD(_wtoi(milliseconds.c_str()));
  answer(set ? "ok" : "error format");
}

void readClipboard(UINT format, const std::wstring& path) {
  if (!openClipboard()) return answer("error open");
  HANDLE data = format ? GetClipboardData(format) : nullptr;
  std::vector<char> bytes;
  if (data) {
    const char* locked = static_cast<const char*>(GlobalLock(data));
    if (locked) bytes.assign(locked, locked + GlobalSize(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  if (!data) return answer("error absent");
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return answer("error file");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  answer("ok " + std::to_string(bytes.size()));
}

void pressAltC() {
  INPUT inputs[4] = {};
  const WORD keys[4] = {VK_MENU, 'C', 'C', VK_MENU};
  for (int i = 0; i < 4; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i];
    inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(2, inputs, sizeof(INPUT));
  Sleep(100);  // held for a moment, as a person presses it
  SendInput(2, inputs + 2, sizeof(INPUT));
  answer("ok");
}

void trust(const std::wstring& path) {
  std::vector<char> pem;
  if (!readFile(path, pem)) return answer("error file");
  std::vector<BYTE> der(pem.size());
  DWORD size = DWORD(der.size());
  if (!CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                            &size, nullptr, nullptr))
    return answer("error pem");
  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (!store) return answer("error store");
  const bool added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  answer(added ? "ok" : "error add");
}

}  // namespace

int wmain() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QuilletWineHelper";
  RegisterClassW(&windowClass);
  window = CreateWindowExW(0, L"QuilletWineHelper", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
  answer("ready");
  // Messages are pumped while the helper waits for its next line (the
  // clipboard listener, clipboard requests).
  quillet::test::runCommandLoop(window, [](const std::string& line) {
    wchar_t wide[4096] = {};
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide, 4096);
    std::wstring command(wide);
    const std::size_t space = command.find(L' ');
    const std::wstring verb = command.substr(0, space);
    const std::wstring rest = space == std::wstring::npos ? L"" : command.substr(space + 1);
    const std::size_t second = rest.find(L' ');
    const std::wstring first = rest.substr(0, second);
    const std::wstring tail = second == std::wstring::npos ? L"" : rest.substr(second + 1);
    if (verb == L"set") {
      setClipboard(formatOf(first), tail);
    } else if (verb == L"read") {
      readClipboard(formatOf(first), tail);
    } else if (verb == L"empty") {
      if (!openClipboard()) return answer("error open");
      const bool emptied = EmptyClipboard() != FALSE;
      CloseClipboard();
      answer(emptied ? "ok" : "error empty");
    } else if (verb == L"formats") {
      std::string list = "ok";
      if (openClipboard()) {
        for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
          list.append(" ").append(std::to_string(f));
        CloseClipboard();
      }
      answer(list);
    } else if (verb == L"hold") {
      if (!openClipboard()) return answer("error open");
      answer("ok");
      Sleep(DWORD(_wtoi(first.c_str())));
      CloseClipboard();
    } else if (verb == L"silent") {
      offerSilently(first, tail);
    } else if (verb == L"owner") {
      answer(GetClipboardOwner() == window ? "ok 1" : "ok 0");
    } else if (verb == L"trust") {
      trust(rest);
    } else if (verb == L"keys") {
      pressAltC();
    } else if (verb == L"listen") {
      answer(AddClipboardFormatListener(window) ? "ok" : "error listen");
    } else if (verb == L"heard") {
      answer("ok " + std::to_string(heardCount));
    } else if (verb == L"focus") {
      takeFocus();

    } else if (verb == L"dword") {
      const std::size_t third = tail.find(L' ');
      setDword(third == std::wstring::npos ? L"" : tail.substr(third + 1), first,
               tail.substr(0, third));
    } else if (verb == L"setting-changed") {
      DWORD_PTR result = 0;
      SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                          reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG, 10000,
                          &result);
      answer("ok");
    } else if (verb == L"end-session") {
      endSession();
    } else if (verb == L"restart-taskbar") {
      restartTaskbar();
    } else {
      answer("error unknown");
    }
  });
  std::_Exit(0);
}
