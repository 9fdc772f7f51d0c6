// The scripted app module of the Wine tests: quillet_desk.exe loads it as
// data\app.so. It connects to the test at 127.0.0.1:$QUILLET_TEST_PORT and
// takes one command a frame (a map with "op" and "id"; frame_socket.h):
//   send      {channel, message: bytes} -> {reply: bytes}   (a raw channel message)
//   export    {body: bytes, capacity}   -> {result, body}   (QuilletExchangeGoogleToken,
//                                                            on a thread of its own)
//   proxy     {environment: {name: value|null}} -> {httpsProxy: text|null}
//             (sets or removes the variables, then QuilletConfigureFirebaseProxy)
//   resources                           -> {gdi, user, handles} of this process
//   window                              -> {exists, visible, left, top, right, bottom,
//                                           style, exStyle, classStyle}
//   focusOnShow                         -> {} (once the host window next shows, the window
//                                           "helper" of wine_helper.exe takes the focus)
//   postOnIcon {icon, message}          -> {} (the message goes to the host window once it
//                                           shows that tray icon resource; host_observer.h)
//   menu                                -> {texts: [...], rects: [[l, t, r, b]...]}
//   post      {message, count}          -> {} once the host window handled them
//             (message: a number, or the name of a registered message)
//   arguments                           -> {arguments: [bytes...]}
//   exit      {code}                    (the engine's exit request)
//   endWork   {ms}                      -> {} (what the module's end does, below, takes
//                                           that long at least)
// Every answer carries the command's id. The plug-ins' calls to the app come
// as {event: method, args, ticks} (ticks: QueryPerformanceCounter), and so
// does what the host window and its tray icon do:
//   {event: "shown" | "hidden" | "activated" | "deactivated", ticks}
//   {event: "tray", message: NIM_*, icon: resource number (0: none or not
//    one of the program's icons), ok, ticks}   (each Shell_NotifyIconW call)
// The module's end (QuilletAppEnd) says {event: "ending", ticks}, then, as an
// app waits for its last writes, runs the message loop until a call to the
// host ("readImage") has been answered and the endWork time has passed, and
// says {event: "ended", answered, ticks}.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/codec/method_channel.h"
#include "engine/windows/app_interface.h"
#include "engine/windows/text_encoding.h"
#include "tests/host/windows/programs/frame_socket.h"
#include "tests/host/windows/programs/host_observer.h"

using namespace quillet::codec;
using quillet::engine::windows::AppContext;

namespace {

constexpr UINT kFrame = WM_APP + 7;

std::int64_t ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

const Value* field(const Value& map, const char* key) {
  return map.find(key);
}

std::int64_t intField(const Value& map, const char* key) {
  const Value* value = map.find(key);
  if (!value) return 0;
  if (const auto* i = value->getIf<std::int32_t>()) return *i;
  if (const auto* l = value->getIf<std::int64_t>()) return *l;
  return 0;
}

std::string textField(const Value& map, const char* key) {
  const Value* value = map.find(key);
  const auto* text = value ? value->getIf<std::string>() : nullptr;
  return text ? *text : std::string();
}

Map answer(const Value& command) {
  return Map{{Value("id"), Value(std::int32_t(intField(command, "id")))}};
}

class Script {
 public:
  explicit Script(AppContext* context) : context_(context) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Script::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuilletTestScript";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, L"QuilletTestScript", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    const char* port = std::getenv("QUILLET_TEST_PORT");
    socket_ = quillet::test::connectLoopback(port ? std::atoi(port) : 0);
    for (const char* channel : {"quillet/clipboard_watcher/listener", "quillet/hot_key/events"}) {
      MethodChannel(&context_->messenger(), channel)
          .setMethodCallHandler(
              [this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                emit(Map{{Value("event"), Value(call.method)},
                         {Value("args"), call.arguments},
                         {Value("ticks"), Value(ticks())}});
                result->success();
              });
    }
    quillet::test::observeHost([this](Map observation) {
      // Posted: the focus moves once the host's showing has ended.
      if (focusOnShow_ && textField(Value(observation), "event") == "shown") {
        focusOnShow_ = false;
        PostMessageW(window_, kFrame + 2, 0, 0);
      }
      emit(observation);
    });
    emit(Map{{Value("event"), Value("started")}});
    // Frames are read on a thread of their own and handled on the main
    // thread, where the messenger lives.
    std::thread([this] {
      while (auto frame = quillet::test::receiveFrame(socket_))
        PostMessageW(window_, kFrame, 0, reinterpret_cast<LPARAM>(new Value(std::move(*frame))));
    }).detach();
  }

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kFrame) {
      std::unique_ptr<Value> frame(reinterpret_cast<Value*>(lParam));
      reinterpret_cast<Script*>(GetWindowLongPtrW(window, GWLP_USERDATA))->handle(*frame);
      return 0;
    }
    if (message == kFrame + 2) {  // focusOnShow
      SetForegroundWindow(FindWindowW(L"QuilletWineHelper", L"helper"));
      return 0;
    }
    if (message == kFrame + 1) {  // a finished export, sent from the main thread
      std::unique_ptr<Map> reply(reinterpret_cast<Map*>(lParam));
      reinterpret_cast<Script*>(GetWindowLongPtrW(window, GWLP_USERDATA))->emit(*reply);
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  void emit(const Map& map) { quillet::test::sendFrame(socket_, Value(map)); }

 public:
  void end() {
    emit(Map{{Value("event"), Value("ending")}, {Value("ticks"), Value(ticks())}});
    // Shared with the call, which may outlive the wait.
    auto answered = std::make_shared<std::optional<bool>>();
    MethodChannel(&context_->messenger(), "com.vessant.orrel.quillet.windows.image")
        .invokeMethod("readImage", Value(), [answered](std::optional<MethodReply> reply) {
          *answered = reply.has_value();
        });
    const ULONGLONG until = GetTickCount64() + ULONGLONG(endWorkMs_);
    const ULONGLONG giveUp = until + 30000;
    std::optional<WPARAM> quit;
    while ((!*answered || GetTickCount64() < until) && GetTickCount64() < giveUp) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          quit = message.wParam;
          continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (quit) PostQuitMessage(int(*quit));  // for the loop that ends with it
    emit(Map{{Value("event"), Value("ended")},
             {Value("answered"), Value(answered->value_or(false))},
             {Value("ticks"), Value(ticks())}});
  }

 private:
  static HWND hostWindow() { return FindWindowW(L"QuilletTrayPopup", nullptr); }

  void handle(const Value& command) {
    const std::string op = textField(command, "op");
    Map reply = answer(command);
    if (op == "send") {
      const Value* message = field(command, "message");
      const auto* bytes = message ? message->getIf<Bytes>() : nullptr;
      context_->messenger().send(textField(command, "channel"), bytes ? *bytes : Bytes(),
                                 [this, reply](Bytes answerBytes) mutable {
                                   reply.emplace_back(Value("reply"),
                                                      Value(std::move(answerBytes)));
                                   emit(reply);
                                 });
      return;
    }
    if (op == "export") return runExport(command, reply);
    if (op == "proxy") {
      if (const Value* environment = field(command, "environment")) {
        if (const auto* pairs = environment->getIf<Map>()) {
          for (const auto& [name, value] : *pairs) {
            const auto wideName = quillet::engine::windows::toUtf16(*name.getIf<std::string>());
            const auto* text = value.getIf<std::string>();
            const auto wideValue = text ? quillet::engine::windows::toUtf16(*text) : std::nullopt;
            SetEnvironmentVariableW(wideName->c_str(), wideValue ? wideValue->c_str() : nullptr);
            _wputenv_s(wideName->c_str(), wideValue ? wideValue->c_str() : L"");
          }
        }
      }
      using Configure = void (*)();
      auto configure = reinterpret_cast<Configure>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(nullptr), "QuilletConfigureFirebaseProxy")));
      if (configure) configure();
      wchar_t value[1024];
      const DWORD length = GetEnvironmentVariableW(L"HTTPS_PROXY", value, 1024);
      reply.emplace_back(Value("httpsProxy"),
                         length > 0 && length < 1024
                             ? Value(*quillet::engine::windows::toUtf8(std::wstring(value, length)))
                             : Value());
      reply.emplace_back(Value("found"), Value(configure != nullptr));
    } else if (op == "resources") {
      DWORD handles = 0;
      GetProcessHandleCount(GetCurrentProcess(), &handles);
      reply.emplace_back(Value("gdi"),
                         Value(std::int32_t(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS))));
      reply.emplace_back(Value("user"),
                         Value(std::int32_t(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS))));
      reply.emplace_back(Value("handles"), Value(std::int32_t(handles)));
    } else if (op == "window") {
      HWND window = hostWindow();
      RECT rect{};
      if (window) GetWindowRect(window, &rect);
      reply.emplace_back(Value("exists"), Value(window != nullptr));
      reply.emplace_back(Value("visible"),
                         Value(window != nullptr && IsWindowVisible(window) != 0));
      reply.emplace_back(Value("left"), Value(std::int32_t(rect.left)));
      reply.emplace_back(Value("top"), Value(std::int32_t(rect.top)));
      reply.emplace_back(Value("right"), Value(std::int32_t(rect.right)));
      reply.emplace_back(Value("bottom"), Value(std::int32_t(rect.bottom)));
      reply.emplace_back(Value("style"),
                         Value(std::int64_t(window ? GetWindowLongPtrW(window, GWL_STYLE) : 0)));
      reply.emplace_back(Value("exStyle"),
                         Value(std::int64_t(window ? GetWindowLongPtrW(window, GWL_EXSTYLE) : 0)));
      reply.emplace_back(Value("classStyle"),
                         Value(std::int64_t(window ? GetClassLongPtrW(window, GCL_STYLE) : 0)));
    } else if (op == "focusOnShow") {
      focusOnShow_ = true;
    } else if (op == "postOnIcon") {
      quillet::test::postWhenTrayIconShown(int(intField(command, "icon")),
                                           UINT(intField(command, "message")));
    } else if (op == "menu") {
      List texts;
      List rects;
      HWND menuWindow = FindWindowW(L"#32768", nullptr);
      HMENU menu = menuWindow ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0))
                              : nullptr;
      for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
        texts.push_back(Value(quillet::engine::windows::toUtf8(text).value_or("")));
        RECT rect{};
        // Asked of the menu's own window: for the owner window, the item
        // would be placed in the owner's client area.
        GetMenuItemRect(menuWindow, menu, UINT(i), &rect);
        rects.push_back(
            Value(List{Value(std::int32_t(rect.left)), Value(std::int32_t(rect.top)),
                       Value(std::int32_t(rect.right)), Value(std::int32_t(rect.bottom))}));
      }
      reply.emplace_back(Value("texts"), Value(std::move(texts)));
      reply.emplace_back(Value("rects"), Value(std::move(rects)));
    } else if (op == "post") {
      const std::string name = textField(command, "message");
      const UINT message =
          name.empty() ? UINT(intField(command, "message"))
                       : RegisterWindowMessageW(quillet::engine::windows::toUtf16(name)->c_str());
      for (std::int64_t i = 0; i < intField(command, "count"); ++i)
        PostMessageW(hostWindow(), message, 0, 0);
      // Posted messages are handled in order: this one comes after them.
      auto* later = new Map(std::move(reply));
      PostMessageW(window_, kFrame + 1, 0, reinterpret_cast<LPARAM>(later));
      return;
    } else if (op == "arguments") {
      List arguments;
      for (const std::string& argument : context_->arguments())
        arguments.push_back(Value(Bytes(argument.begin(), argument.end())));
      reply.emplace_back(Value("arguments"), Value(std::move(arguments)));
    } else if (op == "endWork") {
      endWorkMs_ = intField(command, "ms");
    } else if (op == "exit") {
      context_->requestAppExit(int(intField(command, "code")));
    }
    emit(reply);
  }

  // The export blocks: it runs on a thread of its own, as the app's
  // background workers call it, and the answer is sent from the main thread.
  void runExport(const Value& command, Map reply) {
    using Exchange = std::int32_t (*)(const std::uint8_t*, std::uint32_t, std::uint8_t*,
                                      std::uint32_t, std::uint32_t*);
    auto exchange = reinterpret_cast<Exchange>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(nullptr), "QuilletExchangeGoogleToken")));
    const Value* bodyValue = field(command, "body");
    Bytes body = bodyValue && bodyValue->getIf<Bytes>() ? *bodyValue->getIf<Bytes>() : Bytes();
    const auto capacity = std::uint32_t(intField(command, "capacity"));
    HWND window = window_;
    std::thread([exchange, body, capacity, window, reply]() mutable {
      // One byte more than the capacity, to see that nothing is written past it.
      Bytes buffer(capacity + 1, 0xAB);
      std::uint32_t length = 0xFFFFFFFF;
      const std::int32_t result =
          exchange ? exchange(body.empty() ? nullptr : body.data(), std::uint32_t(body.size()),
                              buffer.data(), capacity, &length)
                   : 1;
      const bool guardIntact = buffer[capacity] == 0xAB;
      buffer.resize(length <= capacity ? length : 0);
      reply.emplace_back(Value("result"), Value(result));
      reply.emplace_back(Value("length"), Value(std::int64_t(length)));
      reply.emplace_back(Value("body"), Value(std::move(buffer)));
      reply.emplace_back(Value("guardIntact"), Value(guardIntact));
      reply.emplace_back(Value("found"), Value(exchange != nullptr));
      PostMessageW(window, kFrame + 1, 0, reinterpret_cast<LPARAM>(new Map(std::move(reply))));
    }).detach();
  }

  AppContext* context_;
  HWND window_ = nullptr;
  bool focusOnShow_ = false;
  std::int64_t endWorkMs_ = 0;
  SOCKET socket_ = INVALID_SOCKET;
};

Script* script = nullptr;

}  // namespace

extern "C" __declspec(dllexport) void QuilletAppMain(AppContext* context) {
  script = new Script(context);  // lives as long as the process
}

extern "C" __declspec(dllexport) void QuilletAppEnd() {
  if (script) script->end();
}
