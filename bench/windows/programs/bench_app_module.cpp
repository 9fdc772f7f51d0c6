// The app module of the Windows host benchmarks, run by the real
// quillet_desk.exe (as data\app.so). It takes commands on standard input and
// reports on standard output, one line each:
//   "watch"    starts the clipboard watcher; prints "ready", then
//              "changed <microseconds> <sequence number>" for every change
//              the watcher reports to the app
//   "read <n>" calls "readImage" n times in a row; prints "read <ms> <bytes>"
//              for each (the time from the call to its reply)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/codec/method_channel.h"
#include "engine/windows/app_interface.h"
#include "tests/host/windows/programs/console_lines.h"

using namespace quillet::codec;
using quillet::engine::windows::AppContext;
using quillet::test::microsecondsNow;
using quillet::test::say;

namespace {

class Driver {
 public:
  explicit Driver(AppContext* context) : messenger_(&context->messenger()) {
    MethodChannel(messenger_, "quillet/clipboard_watcher/listener")
        .setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
          const double now = microsecondsNow();
          char line[64];
          std::snprintf(line, sizeof line, "changed %.1f %lu", now, GetClipboardSequenceNumber());
          say(line);
          result->success();
        });
    // Input lines arrive as messages of a window of this thread, where the
    // messenger lives.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Driver::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuilletBenchDriver";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    quillet::test::forwardInputLines(window_);
  }

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != quillet::test::kInputLine)
      return DefWindowProcW(window, message, wParam, lParam);
    const std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(lParam));
    if (!line) return 0;
    auto* driver = reinterpret_cast<Driver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (line->rfind("read ", 0) == 0) {
      driver->readImages(std::atoi(line->c_str() + 5));
    } else if (line->rfind("watch", 0) == 0) {
      MethodChannel(driver->messenger_, "quillet/clipboard_watcher")
          .invokeMethod("start", Value(), [](std::optional<MethodReply> reply) {
            say(reply && reply->kind == MethodReply::Kind::Success ? "ready" : "error watch");
          });
    }
    return 0;
  }

  void readImages(int left) {
    if (left <= 0) return;
    const double start = microsecondsNow();
    MethodChannel(messenger_, "com.vessant.orrel.quillet.windows.image")
        .invokeMethod("readImage", Value(), [this, start, left](std::optional<MethodReply> reply) {
          const double ms = (microsecondsNow() - start) / 1000;
          const Bytes* bytes = reply ? reply->result.getIf<Bytes>() : nullptr;
          char line[64];
          std::snprintf(line, sizeof line, "read %.3f %zu", ms, bytes ? bytes->size() : 0);
          say(line);
          readImages(left - 1);
        });
  }

  BinaryMessenger* messenger_;
  HWND window_ = nullptr;
};

}  // namespace

extern "C" __declspec(dllexport) void QuilletAppMain(AppContext* context) {
  new Driver(context);  // lives as long as the process
}
