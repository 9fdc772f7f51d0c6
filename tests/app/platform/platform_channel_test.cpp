// The app's method channel: the three kinds of reply as values and failures,
// and calls the app answers itself.
#include "app/platform/platform_channel.h"

#include <gtest/gtest.h>

#include "app/platform/engine_binding.h"
#include "core/awaitables.h"
#include "core/wait.h"
#include "tests/app/platform/fake_host.h"

namespace quillet {
namespace {

using codec::MethodCall;
using codec::MethodReply;
using codec::MethodResult;
using codec::Value;

TEST(PlatformChannelTest, RepliesBecomeValuesOrFailures) {
  test::FakeHost host;
  std::vector<MethodCall> calls;
  host.handle("host", [&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    calls.push_back(call);
    // Methods other than "value" and "error" leave the result unanswered, which is what the
    // "unknown" call below relies on.
    if (call.method == "value") result->success(Value(codec::Map{{Value("k"), Value(1.5)}}));
    if (call.method == "error") result->error("bad_thing", std::nullopt, Value("details"));
  });
  const PlatformChannel channel("host");

  EXPECT_EQ(waitFor(channel.invokeMethod("value", Value(true))),
            Value(codec::Map{{Value("k"), Value(1.5)}}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments, Value(true));

  try {
    waitFor(channel.invokeMethod("error"));
    ADD_FAILURE() << "no failure";
  } catch (const ChannelError& error) {
    EXPECT_EQ(error.code(), QStringLiteral("bad_thing"));
    // The error's message was given as std::nullopt and stays absent rather than becoming an empty
    // text.
    EXPECT_EQ(error.errorMessage(), std::nullopt);
    EXPECT_EQ(error.details(), Value("details"));
    // describeError prints the absent message as "null", between the code and the details.
    EXPECT_EQ(describeError(error), QStringLiteral("ChannelError: bad_thing, null, details"));
  }

  // Left unanswered by the handler, and no handler at all: both not implemented.
  EXPECT_THROW(waitFor(channel.invokeMethod("unknown")), MissingHandlerError);
  // A channel that no handler was ever set on fails the same way as one whose handler gave no
  // answer.
  EXPECT_THROW(waitFor(PlatformChannel("nobody").invokeMethod("m")), MissingHandlerError);
}

// A call for bytes gives them as they lie in the reply, null as nothing,
// and fails for any other value as any call fails.
TEST(PlatformChannelTest, CallsForBytesGiveBytesOrNothing) {
  test::FakeHost host;
  host.handle("host", [&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "bytes") result->success(Value(codec::Bytes{'a', 0, 'b'}));
    if (call.method == "empty") result->success(Value(codec::Bytes{}));
    if (call.method == "null") result->success();
    if (call.method == "text") result->success(Value("abc"));
    if (call.method == "error") result->error("bad_thing");
  });
  const PlatformChannel channel("host");
  const auto bytes = [&](const char* method) {
    return waitFor(channel.invokeMethodForBytes(method));
  };
  // The embedded zero byte survives, so the bytes are not treated as a C string.
  EXPECT_EQ(bytes("bytes")->bytes(), QByteArrayView("a\0b", 3));
  // Empty bytes still give a present value, which differs from a null reply.
  EXPECT_TRUE(bytes("empty")->isEmpty());
  // A null reply gives an empty optional.
  EXPECT_FALSE(bytes("null"));
  // A success of the wrong type fails with TypeError, not with nothing.
  EXPECT_THROW(bytes("text"), TypeError);
  EXPECT_THROW(bytes("error"), ChannelError);
  EXPECT_THROW(bytes("unknown"), MissingHandlerError);
}

TEST(PlatformChannelTest, WithoutAMessengerCallsFail) {
  // Precondition: no engine may be bound and no messenger installed when this test runs.
  ASSERT_EQ(appMessenger(), nullptr);
  EXPECT_THROW(waitFor(PlatformChannel("c").invokeMethod("m")), StateError);
  // Setting a handler needs a messenger too, even when the handler is only being cleared.
  EXPECT_THROW(PlatformChannel("c").setMethodCallHandler(nullptr), StateError);
}

TEST(PlatformChannelTest, TheAppAnswersCallsThroughItsHandler) {
  test::FakeHost host;
  const PlatformChannel channel("app");
  channel.setMethodCallHandler([](MethodCall call) -> Task<Value> {
    // This assumes the "ok" call carries a text argument; getIf returns a pointer that is
    // dereferenced without a check.
    if (call.method == "ok") co_return Value("done " + *call.arguments.getIf<std::string>());
    if (call.method == "busy") throw ChannelError(QStringLiteral("busy"), std::nullopt);
    if (call.method == "state") throw StateError(QStringLiteral("not now"));
    throw MissingHandlerError(call.method, "app");
  });
  EXPECT_EQ(host.call("app", "ok", Value("x")), MethodReply::success(Value("done x")));
  EXPECT_EQ(host.call("app", "busy"), MethodReply::error("busy"));
  // A failure that is not a ChannelError becomes a generic "error" code, with the described
  // failure as its message.
  EXPECT_EQ(host.call("app", "state"),
            MethodReply::error("error", std::string("Bad state: not now")));
  // MissingHandlerError from the app's handler becomes a not-implemented reply, not an error
  // reply.
  EXPECT_EQ(host.call("app", "other"), MethodReply::notImplemented());

  // Replaced, then removed.
  channel.setMethodCallHandler([](MethodCall) -> Task<Value> { co_return Value(2); });
  EXPECT_EQ(host.call("app", "ok", Value("x")), MethodReply::success(Value(2)));
  channel.setMethodCallHandler(nullptr);
  EXPECT_EQ(host.call("app", "ok", Value("x")), MethodReply::notImplemented());
}

// An engine context as the entry point receives it.
class FakeContext : public engine::EngineContext {
 public:
  codec::BinaryMessenger& messenger() override { return messenger_; }
  void setRootWidget(QWidget*) override {}
  std::vector<std::string> preferredLocales() const override { return {}; }
  std::vector<std::string> arguments() const override { return {}; }
  void requestAppExit(int) override {}

 private:
  // The messenger is given postToEventLoop, the same function the app's in-process messengers
  // below are built with.
  codec::LocalMessenger messenger_{&postToEventLoop};
};

TEST(PlatformChannelTest, AppMessengerIsTheBoundEnginesUnlessATestInstalledOne) {
  FakeContext context;
  bindEngine(&context);
  EXPECT_EQ(boundEngine(), &context);
  EXPECT_EQ(appMessenger(), &context.messenger());
  {
    ScopedInProcessMessenger installed;
    // A messenger installed by a test takes precedence over the bound engine's messenger while it
    // is in scope.
    EXPECT_EQ(appMessenger(), &installed.messenger());
  }
  // When the installed messenger goes out of scope, the bound engine's messenger is used again.
  EXPECT_EQ(appMessenger(), &context.messenger());
  bindEngine(nullptr);
  // Unbinding leaves the app with no messenger, which the next test's precondition expects.
  EXPECT_EQ(appMessenger(), nullptr);
}

}  // namespace
}  // namespace quillet
