// The in-process messenger and the host side of a method channel: every
// message answered exactly once, never inside the call that caused it.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

#include "engine/codec/local_messenger.h"
#include "engine/codec/method_channel.h"
#include "tests/engine/codec/stderr_capture.h"

namespace quillet::codec {
namespace {

// A messenger whose "event loop" the test turns by hand.
class MessengerTest : public testing::Test {
 protected:
  // Keeps going until the queue is empty, so work posted by work already running also runs.
  void runPending() {
    while (!queue_.empty()) {
      auto next = std::move(queue_.front());
      queue_.pop_front();
      next();
    }
  }

  // Sends and records every answer.
  void send(const std::string& channel, Bytes message) {
    messenger_->send(channel, std::move(message),
                     [this](Bytes reply) { answers_.push_back(std::move(reply)); });
  }

  // Declared before messenger_, so the queue exists when the messenger's post callback can push
  // into it, and is destroyed after the messenger.
  std::deque<std::function<void()>> queue_;
  std::optional<LocalMessenger> messenger_{
      std::in_place, [this](std::function<void()> fn) { queue_.push_back(std::move(fn)); }};
  std::vector<Bytes> answers_;
};

TEST_F(MessengerTest, ChannelWithoutHandlerAnswersEmptyOnce) {
  // Channel "nobody" has no handler, yet it still gets an answer, which comes later and is empty.
  send("nobody", Bytes{1, 2});
  EXPECT_TRUE(answers_.empty());  // not inside send()
  runPending();
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_TRUE(answers_[0].empty());
}

TEST_F(MessengerTest, DeliversToTheHandlerSetWhenTheMessageArrives) {
  send("c", Bytes{7});
  Bytes received;
  // The handler is set after the send but before delivery, and it still receives the message, so
  // the handler is looked up when the message arrives.
  messenger_->setMessageHandler("c", [&](Bytes message, BinaryReply reply) {
    received = message;
    reply(Bytes{42});
  });
  runPending();
  EXPECT_EQ(received, Bytes{7});
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0], Bytes{42});

  // Setting nullptr removes the handler, so later messages get an empty answer.
  messenger_->setMessageHandler("c", nullptr);
  EXPECT_FALSE(messenger_->hasHandler("c"));
  send("c", Bytes{8});
  runPending();
  ASSERT_EQ(answers_.size(), 2u);
  EXPECT_TRUE(answers_[1].empty());
}

TEST_F(MessengerTest, AnswersExactlyOnceWhateverTheHandlerDoes) {
  struct Case {
    const char* name;
    BinaryMessageHandler handler;
    Bytes expected;
  };
  // This is the channel's only answer for each case: the first reply wins, and a reply that is
  // dropped or never given before a throw gives an empty one.
  BinaryReply kept;
  const Case cases[] = {
      {"drops the reply", [](Bytes, BinaryReply) {}, Bytes{}},
      {"answers twice",
       [](Bytes, BinaryReply reply) {
         reply(Bytes{1});
         reply(Bytes{2});
       },
       Bytes{1}},
      {"answers through a copy, then the original",
       [](Bytes, BinaryReply reply) {
         BinaryReply copy = reply;
         copy(Bytes{3});
         reply(Bytes{4});
       },
       Bytes{3}},
      {"throws after answering",
       [](Bytes, BinaryReply reply) {
         reply(Bytes{5});
         throw std::runtime_error("late failure");
       },
       Bytes{5}},
      {"throws without answering", [](Bytes, BinaryReply) { throw std::runtime_error("x"); },
       Bytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    // Standard error is captured separately for each case.
    test::StderrCapture stderrCapture;
    // Each case replaces the handler on the same channel, and answers_ is cleared first.
    messenger_->setMessageHandler("c", c.handler);
    send("c", Bytes{0});
    runPending();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0], c.expected);
  }
}

TEST_F(MessengerTest, ReplyAfterTheHandlerReturnedStillArrives) {
  // The reply is kept after the handler returns, so the answer comes only when later is called.
  BinaryReply later;
  messenger_->setMessageHandler("c", [&](Bytes, BinaryReply reply) { later = std::move(reply); });
  send("c", Bytes{});
  runPending();
  EXPECT_TRUE(answers_.empty());
  later(Bytes{9});
  // Dropping the last copy must not add a second answer.
  later = nullptr;
  runPending();
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0], Bytes{9});
}

TEST_F(MessengerTest, MessengerDestroyedBeforeDeliveryStillAnswersEmpty) {
  messenger_->setMessageHandler("c", [](Bytes, BinaryReply reply) { reply(Bytes{1}); });
  send("c", Bytes{});
  // The messenger is destroyed while a delivery is still queued; that delivery must still give
  // exactly one, empty, answer.
  messenger_.reset();
  runPending();
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_TRUE(answers_[0].empty());
}

// --- method channel ---------------------------------------------------------

TEST_F(MessengerTest, MethodChannelAnswersEachCallOnce) {
  MethodChannel channel(&*messenger_, "host");
  std::vector<std::string> seen;
  channel.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    seen.push_back(call.method);
    if (call.method == "echo") {
      // The second result call below comes after success and is ignored.
      result->success(call.arguments);
      result->error("too", std::string("late"));  // ignored
    } else if (call.method == "fail") {
      result->error("bad", std::nullopt, Value("why"));
    } else if (call.method == "unknown") {
      result->notImplemented();
    }
    // "dropped": the result goes away unanswered.
  });

  std::vector<std::optional<MethodReply>> replies;
  // Each of the four calls is answered; a result destroyed without any answer reaches its caller
  // as notImplemented.
  for (const char* method : {"echo", "fail", "unknown", "dropped"})
    channel.invokeMethod(method, Value(std::int32_t{3}),
                         [&](std::optional<MethodReply> reply) { replies.push_back(reply); });
  runPending();
  EXPECT_EQ(seen, (std::vector<std::string>{"echo", "fail", "unknown", "dropped"}));
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[0], MethodReply::success(Value(std::int32_t{3})));
  EXPECT_EQ(replies[1], MethodReply::error("bad", std::nullopt, Value("why")));
  EXPECT_EQ(replies[2], MethodReply::notImplemented());
  EXPECT_EQ(replies[3], MethodReply::notImplemented());
}

TEST_F(MessengerTest, UndecodableCallGetsEmptyReplyAndAStandardErrorLine) {
  MethodChannel channel(&*messenger_, "com.example.images");
  bool called = false;
  channel.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    called = true;
    result->success();
  });
  test::StderrCapture stderrCapture;
  // The bytes do not make up a method call, so the handler never runs; the sender gets an empty
  // reply and one line goes to standard error.
  send("com.example.images", Bytes{3, 1});  // an int32 cut short, not a call
  runPending();
  EXPECT_FALSE(called);
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_TRUE(answers_[0].empty());
  EXPECT_EQ(stderrCapture.text(),
            "Unable to construct method call from message on channel com.example.images\n");
}

TEST_F(MessengerTest, UndecodableReplyReachesTheCallerAsNothing) {
  // The handler answers with a single byte that the channel cannot decode as a reply.
  messenger_->setMessageHandler("c", [](Bytes, BinaryReply reply) { reply(Bytes{0}); });
  MethodChannel channel(&*messenger_, "c");
  int calls = 0;
  // It starts as a success, so the check below sees that the callback replaced it with nullopt,
  // and calls shows the callback ran once.
  std::optional<MethodReply> got = MethodReply::success();
  channel.invokeMethod("m", Value(), [&](std::optional<MethodReply> reply) {
    ++calls;
    got = reply;
  });
  runPending();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, std::nullopt);
}

}  // namespace
}  // namespace quillet::codec
