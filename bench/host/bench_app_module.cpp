// The app module of the host benchmarks, run by the real quillet_desk. It
// takes commands on standard input and reports on standard output, one line
// each:
//   "watch"    starts the clipboard watcher; prints "ready", then "changed" for
//              every change the watcher reports
//   "read <n>" calls "readImage" n times in a row; prints "read <ms> <bytes>"
//              for each (the time from the call to its reply)
#include <QElapsedTimer>
#include <QLabel>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/embedding/app_interface.h"

using namespace quillet::codec;
using quillet::engine::EngineContext;

namespace {

void say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class Driver : public QObject {
 public:
  Driver(EngineContext* context, QObject* parent)
      : QObject(parent),
        messenger_(&context->messenger()),
        input_(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    MethodChannel(messenger_, "quillet/clipboard_watcher/listener")
        .setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
          say("changed");
          result->success();
        });
    connect(input_, &QSocketNotifier::activated, this, [this] { readCommand(); });
  }

 private:
  void readCommand() {
    char line[64] = {};
    const ssize_t size = ::read(STDIN_FILENO, line, sizeof line - 1);
    if (size <= 0) {
      input_->setEnabled(false);
      return;
    }
    int count = 0;
    if (std::sscanf(line, "read %d", &count) == 1) {
      readImages(count);
    } else if (std::strncmp(line, "watch", 5) == 0) {
      MethodChannel(messenger_, "quillet/clipboard_watcher")
          .invokeMethod("start", Value(), [](std::optional<MethodReply>) { say("ready"); });
    }
  }

  void readImages(int left) {
    if (left <= 0) return;
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    MethodChannel(messenger_, "com.vessant.orrel.quillet.windows.image")
        .invokeMethod("readImage", Value(), [this, timer, left](std::optional<MethodReply> reply) {
          const double ms = double(timer->nsecsElapsed()) / 1e6;
          const Bytes* bytes = reply ? reply->result.getIf<Bytes>() : nullptr;
          char line[64];
          std::snprintf(line, sizeof line, "read %.3f %zu", ms, bytes ? bytes->size() : 0);
          say(line);
          readImages(left - 1);
        });
  }

  BinaryMessenger* messenger_;
  QSocketNotifier* input_;
};

}  // namespace

extern "C" Q_DECL_EXPORT void QuilletAppMain(EngineContext* context) {
  auto* root = new QLabel(QStringLiteral("host benchmark"));
  context->setRootWidget(root);
  new Driver(context, root);
}
