// ChannelMessanger: copy feedback requests and the preferences channel.
#include <gtest/gtest.h>

#include "app/platform/method_channel.h"
#include "app/util/logger.h"
#include "core/wait.h"
#include "tests/app/platform/fake_host.h"

namespace quillet {
namespace {

using codec::MethodCall;
using codec::MethodReply;
using codec::MethodResult;
using codec::Value;

// The app's copy feedback calls arrive on this channel, so the fake host answers here.
const char* const kFeedbackChannelName = "com.vessant.orrel.quillet.windows.feedback";

class ChannelMessangerTest : public testing::Test {
 protected:
  // Each call is recorded before the answer settles the result, so calls_ reflects what was sent
  // even when the host replies with an error.
  void answerWith(std::function<void(MethodResult&)> answer) {
    host_.handle(kFeedbackChannelName,
                 [this, answer](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                   calls_.push_back(call);
                   answer(*result);
                 });
  }

  test::FakeHost host_;
  std::vector<MethodCall> calls_;
  // Captures the app's log lines for the length of each test, so tests can check what was, or was
  // not, logged.
  LogCapture log_;
};

TEST_F(ChannelMessangerTest, SendsOnlySoundAndRotate) {
  answerWith([](MethodResult& result) { result.success(); });
  // Only the exact lower-case names are sent; near misses in case, spacing or spelling finish
  // without reaching the host at all.
  for (const char* name : {"dismiss", "", "Sound", "ROTATE", "sound ", "rotat"})
    waitFor(ChannelMessanger::sendMessage(QString::fromUtf8(name)));
  EXPECT_TRUE(calls_.empty());

  waitFor(ChannelMessanger::sendMessage(QStringLiteral("sound")));
  waitFor(ChannelMessanger::sendMessage(QStringLiteral("rotate")));
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].method, "sound");
  EXPECT_EQ(calls_[1].method, "rotate");
  // Both feedback calls carry no arguments.
  EXPECT_TRUE(calls_[0].arguments.isNull());
  EXPECT_TRUE(calls_[1].arguments.isNull());
}

TEST_F(ChannelMessangerTest, HostErrorIsLoggedAndSwallowed) {
  answerWith([](MethodResult& result) { result.error("copy_sound_failed"); });
  // A host error is logged and the returned task still completes normally.
  EXPECT_NO_THROW(waitFor(ChannelMessanger::sendMessage(QStringLiteral("sound"))));
  const QStringList errors = log_.lines(LogLevel::kError);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("copy_sound_failed"))) << errors[0].toStdString();
}

TEST_F(ChannelMessangerTest, OtherFailuresReachTheCaller) {
  // No handler on the feedback channel: not a channel error.
  EXPECT_THROW(waitFor(ChannelMessanger::sendMessage(QStringLiteral("rotate"))),
               MissingHandlerError);
  // A missing handler propagates to the caller and is not logged.
  EXPECT_TRUE(log_.lines(LogLevel::kError).isEmpty());
}

TEST_F(ChannelMessangerTest, PreferencesHandlerIsSetReplacedAndRemoved) {
  const std::string preferences = "com.vessant.orrel.quillet.macos";
  int reloads = 0;
  ChannelMessanger::setMethodCallHandler([&reloads](MethodCall call) -> Task<Value> {
    if (call.method != "reloadPreferences") throw MissingHandlerError(call.method, "preferences");
    ++reloads;
    co_return Value();
  });
  EXPECT_EQ(host_.call(preferences, "reloadPreferences"), MethodReply::success());
  EXPECT_EQ(host_.call(preferences, "other"), MethodReply::notImplemented());
  EXPECT_EQ(reloads, 1);

  ChannelMessanger::setMethodCallHandler(
      [](MethodCall) -> Task<Value> { co_return Value("second"); });
  // The replacement takes over at once: the old handler stops counting and the new handler's value
  // is returned.
  EXPECT_EQ(host_.call(preferences, "reloadPreferences"), MethodReply::success(Value("second")));
  EXPECT_EQ(reloads, 1);

  ChannelMessanger::setMethodCallHandler(nullptr);
  // Passing nullptr removes the handler, so the host gets not implemented again.
  EXPECT_EQ(host_.call(preferences, "reloadPreferences"), MethodReply::notImplemented());
}

}  // namespace
}  // namespace quillet
