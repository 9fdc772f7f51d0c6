// LocalMessenger: the BinaryMessenger of one process. Both sides of every
// channel live in this process and meet through it: the engine gives one to
// the app code and to the host, and tests use one with fake handlers.
//
// It keeps the contract of binary_messenger.h with a posting function that
// runs a closure in a later turn of the event loop (the engine posts to the
// Qt main loop; a test may queue closures and run them itself). Use it on the
// event-loop thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/codec/binary_messenger.h"

namespace quillet::codec {

class LocalMessenger : public BinaryMessenger {
 public:
  using Post = std::function<void(std::function<void()>)>;

  explicit LocalMessenger(Post post);
  ~LocalMessenger() override;
  LocalMessenger(const LocalMessenger&) = delete;
  LocalMessenger& operator=(const LocalMessenger&) = delete;

  void send(const std::string& channel, Bytes message, BinaryReply onReply) override;
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

  bool hasHandler(const std::string& channel) const;

 private:
  struct State {
    Post post;
    std::map<std::string, BinaryMessageHandler> handlers;
  };
  // Shared with the closures in flight, which find it gone (and deliver
  // nothing more) once the messenger is destroyed.
  std::shared_ptr<State> state_;
};

// A BinaryReply that answers at most once, posted through post, and answers
// the empty message when the last copy is dropped unanswered.
BinaryReply makeOnceReply(LocalMessenger::Post post, BinaryReply onReply);

}  // namespace quillet::codec
