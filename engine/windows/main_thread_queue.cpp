/*
 * Runs closures on the thread that created the queue. Each closure is posted as a heap-allocated
 * std::function to a message-only window, and the window procedure runs it when the message loop
 * dispatches it. The window handle lives in a shared State, and the posting function holds only a
 * weak reference to it. Once the queue is gone, or its window was never created, posts are
 * discarded. The destructor clears the handle first, then drains and deletes pending closures
 * without running them.
 */
#include "engine/windows/main_thread_queue.h"

namespace quillet::engine::windows {

namespace {

constexpr UINT kRunClosure = WM_APP + 0x51;
const wchar_t kClassName[] = L"QuilletEngineQueue";

using Closure = std::function<void()>;

LRESULT CALLBACK queueProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunClosure) {
    // Takes back the ownership released in poster(), so the closure is deleted after it runs.
    std::unique_ptr<Closure> closure(reinterpret_cast<Closure*>(lParam));
    (*closure)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

struct MainThreadQueue::State {
  HWND window = nullptr;
};

MainThreadQueue::MainThreadQueue() : state_(std::make_shared<State>()) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = queueProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // fails harmlessly when a second queue registers again
  state_->window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
}

MainThreadQueue::~MainThreadQueue() {
  HWND window = state_->window;
  state_->window = nullptr;
  if (!window) return;
  // Closures still queued are released, not run.
  MSG message;
  while (PeekMessageW(&message, window, kRunClosure, kRunClosure, PM_REMOVE))
    delete reinterpret_cast<Closure*>(message.lParam);
  DestroyWindow(window);
}

bool MainThreadQueue::isValid() const {
  return state_->window != nullptr;
}

std::function<void(std::function<void()>)> MainThreadQueue::poster() const {
  std::weak_ptr<State> weak = state_;
  return [weak](std::function<void()> fn) {
    const std::shared_ptr<State> state = weak.lock();
    if (!state || !state->window) return;
    auto closure = std::make_unique<Closure>(std::move(fn));
    // Ownership passes to the message only when posting succeeds; on failure the unique_ptr
    // deletes the closure here.
    if (PostMessageW(state->window, kRunClosure, 0, reinterpret_cast<LPARAM>(closure.get())))
      closure.release();
  };
}

}  // namespace quillet::engine::windows
