/*
 * Runs each posted read on a detached thread and hands its reply back on the maker's thread
 * through a message-only window. post() files a Job in pending_ and queues it; run() executes it
 * with a Session, stores the reply under the shared mutex and posts kReplyReady, which
 * deliverReplies() turns into done calls. A deadline timer that fires first goes to
 * deadlinePassed(), which answers with timeoutReply and gives up a running job's thread.
 */
#include "host/windows/clipboard_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/codec/method_codec.h"

namespace quillet::host {

namespace {

// Private message numbers: kReplyReady is posted to the reply window, kGiveUp is sent to a worker
// thread's window.
constexpr UINT kReplyReady = WM_APP + 0x61;
constexpr UINT kGiveUp = WM_APP + 0x62;
const wchar_t kReplyClass[] = L"QuilletClipboardReplies";
const wchar_t kThreadClass[] = L"QuilletClipboardWorker";

void registerClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);  // fails harmlessly when it is registered already
}

HWND messageWindow(const wchar_t* className, void* data) {
  HWND window = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
  return window;
}

}  // namespace

// Owned jointly by pending_ and by the thread's queue or running slot; whether reply is set
// decides whether the real reply or timeoutReply reaches done.
struct ClipboardWorker::Job {
  Read read;
  Done done;  // touched on the maker's thread only
  codec::Bytes timeoutReply;
  std::optional<codec::Bytes> reply;  // under Shared::mutex
};

struct ClipboardWorker::Shared {
  std::mutex mutex;
  HWND replies = nullptr;  // set before the first thread starts
};

// One thread and its queue, under Shared::mutex. Held by the worker and by
// the thread itself, which outlives the worker when it was given up.
struct ClipboardWorker::Thread {
  std::condition_variable wake;
  std::deque<std::shared_ptr<Job>> jobs;
  std::shared_ptr<Job> running;
  bool stopping = false;
  HWND window = nullptr;  // the thread's own, which takes the give-up notice
};

bool ClipboardWorker::Session::open(HWND owner) {
  if (givenUp_) return false;
  open_ = OpenClipboard(owner ? owner : window_) != FALSE;
  return open_;
}

HANDLE ClipboardWorker::Session::data(UINT format) {
  if (!open_) return nullptr;
  HANDLE data = GetClipboardData(format);
  // Given up while the owner rendered: the handle belongs to a clipboard
  // that is no longer open for this thread.
  return open_ ? data : nullptr;
}

void ClipboardWorker::Session::close() {
  if (open_) CloseClipboard();
  open_ = false;
}

void ClipboardWorker::Session::giveUp() {
  givenUp_ = true;
  close();
}

// The classes are registered before any window is made, and Shared::replies is set before post()
// can start the first thread.
ClipboardWorker::ClipboardWorker() : shared_(std::make_shared<Shared>()) {
  registerClass(kReplyClass, &ClipboardWorker::replyProc);
  registerClass(kThreadClass, &ClipboardWorker::threadProc);
  replies_ = messageWindow(kReplyClass, this);
  shared_->replies = replies_;
}

ClipboardWorker::~ClipboardWorker() {
  // Each timer is killed so that no late WM_TIMER reaches deadlinePassed() for a job already
  // dropped.
  for (auto& [id, job] : pending_) {
    KillTimer(replies_, UINT_PTR(id));
    job->done = nullptr;
  }
  pending_.clear();
  if (thread_) {
    {
      std::lock_guard lock(shared_->mutex);
      // Emptied first, so giveUpThread() finds nothing waiting and starts no new thread.
      thread_->jobs.clear();
    }
    giveUpThread();
  }
  // Replies that come later find no window.
  if (replies_) DestroyWindow(replies_);
}

void ClipboardWorker::post(Read read, std::chrono::milliseconds deadline, codec::Bytes timeoutReply,
                           Done done) {
  auto job = std::make_shared<Job>();
  job->read = std::move(read);
  job->done = std::move(done);
  job->timeoutReply = std::move(timeoutReply);
  // The id is also the timer's id: WM_TIMER's wParam brings it back to deadlinePassed(). The first
  // read gets 1.
  const std::uint64_t id = nextId_++;
  pending_.emplace(id, job);
  // Without a timer the read simply has no deadline.
  SetTimer(replies_, UINT_PTR(id), UINT(deadline.count()), nullptr);
  if (!thread_) startThread();
  {
    std::lock_guard lock(shared_->mutex);
    thread_->jobs.push_back(std::move(job));
  }
  thread_->wake.notify_one();
}

void ClipboardWorker::startThread() {
  thread_ = std::make_shared<Thread>();
  // Detached: the thread holds its own references to Shared and Thread, so nothing joins it and it
  // may outlive the worker.
  std::thread(&ClipboardWorker::run, shared_, thread_).detach();
}

void ClipboardWorker::run(std::shared_ptr<Shared> shared, std::shared_ptr<Thread> thread) {
  // Created on this thread, so that the kGiveUp sent to it is handled here, even during
  // GetClipboardData's wait.
  HWND window = messageWindow(kThreadClass, nullptr);
  {
    std::lock_guard lock(shared->mutex);
    thread->window = window;
  }
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(shared->mutex);
      thread->wake.wait(lock, [&] { return thread->stopping || !thread->jobs.empty(); });
      // Stopping wins over queued jobs: giveUpThread() has already moved them to a new thread.
      if (thread->stopping) break;
      job = std::move(thread->jobs.front());
      thread->jobs.pop_front();
      thread->running = job;
    }
    Session session(window);
    // threadProc finds the session through the window; the pointer is cleared below before session
    // leaves scope, so a late kGiveUp touches nothing.
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&session));
    codec::Bytes reply;
    try {
      reply = job->read(session);
    } catch (const std::bad_alloc&) {
      // Nothing of a failed read may bring the host down; the app tries again.
      reply = codec::encodeErrorReply("Clipboard error", "Not enough memory for the clipboard", {});
    } catch (...) {
      reply = codec::encodeErrorReply("Clipboard error", "The clipboard could not be read", {});
    }
    session.close();
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    {
      std::lock_guard lock(shared->mutex);
      thread->running.reset();
      // A given-up read was answered with timeoutReply already; its reply is dropped.
      if (!session.givenUp()) job->reply = std::move(reply);
    }
    // Posted even when the reply was dropped; deliverReplies() only takes jobs whose reply is set.
    PostMessageW(shared->replies, kReplyReady, 0, 0);
  }
  if (window) DestroyWindow(window);
}

LRESULT CALLBACK ClipboardWorker::threadProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == kGiveUp) {
    // Sent, so that it runs inside GetClipboardData's wait for the owner.
    if (auto* session = reinterpret_cast<Session*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
      session->giveUp();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ClipboardWorker::replyProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  // Null until messageWindow() stores the worker, so messages sent during creation fall to
  // DefWindowProcW.
  auto* worker = reinterpret_cast<ClipboardWorker*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (worker && message == kReplyReady) {
    worker->deliverReplies();
    return 0;
  }
  if (worker && message == WM_TIMER) {
    worker->deadlinePassed(std::uint64_t(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void ClipboardWorker::deliverReplies() {
  std::vector<std::pair<Done, codec::Bytes>> ready;
  {
    std::lock_guard lock(shared_->mutex);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (!it->second->reply) {
        ++it;
        continue;
      }
      KillTimer(replies_, UINT_PTR(it->first));
      ready.emplace_back(std::move(it->second->done), std::move(*it->second->reply));
      it = pending_.erase(it);
    }
  }
  // Callbacks run outside the lock: one may call post(), which takes the same non-recursive mutex.
  for (auto& [done, reply] : ready) done(std::move(reply));
}

void ClipboardWorker::deadlinePassed(std::uint64_t id) {
  KillTimer(replies_, UINT_PTR(id));
  const auto found = pending_.find(id);
  if (found == pending_.end()) return;
  const std::shared_ptr<Job> job = found->second;
  pending_.erase(found);
  std::optional<codec::Bytes> reply;
  bool running = false;
  {
    std::lock_guard lock(shared_->mutex);
    // Three cases: the reply is there, the job is running, or it is still queued and is just
    // removed.
    if (job->reply) {
      reply = std::move(job->reply);  // it came just in time
    } else if (thread_ && thread_->running == job) {
      running = true;
    } else if (thread_) {
      std::erase(thread_->jobs, job);
    }
  }
  // Only the running job's thread is given up; the waiting jobs move to a new thread.
  if (running) giveUpThread();
  Done done = std::move(job->done);
  done(reply ? std::move(*reply) : std::move(job->timeoutReply));
}

void ClipboardWorker::giveUpThread() {
  std::deque<std::shared_ptr<Job>> waiting;
  HWND window = nullptr;
  bool running = false;
  {
    std::lock_guard lock(shared_->mutex);
    thread_->stopping = true;
    waiting.swap(thread_->jobs);
    window = thread_->window;
    running = thread_->running != nullptr;
  }
  thread_->wake.notify_one();
  // SendNotifyMessageW does not wait for another thread's window, so the maker's thread never
  // waits on the stuck read.
  if (running && window) SendNotifyMessageW(window, kGiveUp, 0, 0);
  thread_.reset();
  if (waiting.empty()) return;
  startThread();
  {
    std::lock_guard lock(shared_->mutex);
    thread_->jobs = std::move(waiting);
  }
  thread_->wake.notify_one();
}

}  // namespace quillet::host
