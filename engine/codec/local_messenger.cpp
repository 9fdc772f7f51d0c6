#include "engine/codec/local_messenger.h"

#include <cstdio>
#include <exception>

namespace quillet::codec {

namespace {

// The shared answer of one message: the first answer is posted to the
// sender's callback, later ones are ignored, and dropping the last copy of
// the reply unanswered answers the empty message.
class OnceReply {
 public:
  OnceReply(LocalMessenger::Post post, BinaryReply onReply)
      : post_(std::move(post)), onReply_(std::move(onReply)) {}
  ~OnceReply() { answer({}); }
  OnceReply(const OnceReply&) = delete;
  OnceReply& operator=(const OnceReply&) = delete;

  void answer(Bytes reply) {
    if (answered_) return;
    answered_ = true;
    if (!onReply_ || !post_) return;
    post_([onReply = std::move(onReply_), reply = std::move(reply)]() mutable {
      onReply(std::move(reply));
    });
  }

 private:
  LocalMessenger::Post post_;
  BinaryReply onReply_;
  bool answered_ = false;
};

}  // namespace

BinaryReply makeOnceReply(LocalMessenger::Post post, BinaryReply onReply) {
  auto once = std::make_shared<OnceReply>(std::move(post), std::move(onReply));
  return [once](Bytes reply) { once->answer(std::move(reply)); };
}

LocalMessenger::LocalMessenger(Post post) : state_(std::make_shared<State>()) {
  state_->post = std::move(post);
}

LocalMessenger::~LocalMessenger() = default;

void LocalMessenger::send(const std::string& channel, Bytes message, BinaryReply onReply) {
  std::weak_ptr<State> weak = state_;
  BinaryReply reply = makeOnceReply(state_->post, std::move(onReply));
  state_->post([weak, channel, message = std::move(message), reply]() mutable {
    // A messenger that is gone delivers nothing; the reply's last copy goes
    // with this closure and answers the empty message.
    std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    auto it = state->handlers.find(channel);
    if (it == state->handlers.end()) {
      reply({});
      return;
    }
    // A copy: the handler may replace or remove itself.
    BinaryMessageHandler handler = it->second;
    try {
      handler(std::move(message), std::move(reply));
    } catch (const std::exception& error) {
      // Nothing may unwind into the event loop; the dropped reply has
      // answered the empty message.
      std::fprintf(stderr, "Uncaught failure in the handler of channel %s: %s\n", channel.c_str(),
                   error.what());
    } catch (...) {
      std::fprintf(stderr, "Uncaught failure in the handler of channel %s\n", channel.c_str());
    }
  });
}

void LocalMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
  if (handler)
    state_->handlers[channel] = std::move(handler);
  else
    state_->handlers.erase(channel);
}

bool LocalMessenger::hasHandler(const std::string& channel) const {
  return state_->handlers.count(channel) != 0;
}

}  // namespace quillet::codec
