// The app module of the engine tests. Its default entry point installs a root
// widget, reports what it received on the channel "test/started" (and then
// the host's answer to that report), and answers calls on "test/app". The
// other entry points stand for broken or quitting apps.
#include <QLabel>

#include <stdexcept>

#include "engine/codec/method_channel.h"
#include "engine/embedding/app_interface.h"

using namespace quillet::codec;
using quillet::engine::EngineContext;

namespace {

List strings(const std::vector<std::string>& items) {
  List list;
  for (const std::string& item : items) list.push_back(Value(item));
  return list;
}

}  // namespace

extern "C" Q_DECL_EXPORT void QuilletAppMain(EngineContext* context) {
  auto* root = new QLabel(QStringLiteral("test app"));
  root->setObjectName(QStringLiteral("testRoot"));
  context->setRootWidget(root);

  BinaryMessenger* messenger = &context->messenger();
  MethodChannel started(messenger, "test/started");
  started.invokeMethod("started",
                       Value(Map{{Value("arguments"), Value(strings(context->arguments()))},
                                 {Value("locales"), Value(strings(context->preferredLocales()))}}),
                       [messenger](std::optional<MethodReply> reply) {
                         Value answer = reply && reply->kind == MethodReply::Kind::Success
                                            ? reply->result
                                            : Value("no success");
                         MethodChannel(messenger, "test/started").invokeMethod("answered", answer);
                       });

  MethodChannel(messenger, "test/app")
      .setMethodCallHandler(
          [context](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            if (call.method == "echo") {
              result->success(call.arguments);
            } else if (call.method == "exit") {
              context->requestAppExit(*call.arguments.getIf<std::int32_t>());
              result->success();
            }
            // Anything else: the result goes unanswered.
          });
}

extern "C" Q_DECL_EXPORT void QuilletAppExitEntry(EngineContext* context) {
  context->requestAppExit(7);
}

extern "C" Q_DECL_EXPORT void QuilletAppThrowingEntry(EngineContext*) {
  throw std::runtime_error("entry failed");
}
