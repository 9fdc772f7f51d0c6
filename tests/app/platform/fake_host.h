// FakeHost: the host side of the app's channels inside a test. It installs an
// in-process messenger as the app's messenger and sets handlers on it the way
// the host program and the plug-ins do. handleOn and callOn do the same on a
// messenger of the test's own.
#pragma once

#include <string>

#include "app/platform/engine_binding.h"
#include "core/wait.h"
#include "engine/codec/method_channel.h"

namespace quillet::test {

// Answers the app's calls on channel with handler.
inline void handleOn(codec::BinaryMessenger& messenger, const std::string& channel,
                     codec::MethodCallHandler handler) {
  codec::MethodChannel(&messenger, channel).setMethodCallHandler(std::move(handler));
}

// Calls the app on channel and waits for its reply.
inline codec::MethodReply callOn(codec::BinaryMessenger& messenger, const std::string& channel,
                                 const std::string& method, const codec::Value& arguments = {}) {
  std::optional<codec::MethodReply> reply;
  bool done = false;
  codec::MethodChannel(&messenger, channel)
      .invokeMethod(method, arguments, [&](std::optional<codec::MethodReply> r) {
        reply = std::move(r);
        done = true;
      });
  waitUntil([&] { return done; });
  return reply.value_or(codec::MethodReply::error("undecodable reply"));
}

class FakeHost {
 public:
  void handle(const std::string& channel, codec::MethodCallHandler handler) {
    handleOn(messenger_.messenger(), channel, std::move(handler));
  }

  codec::MethodReply call(const std::string& channel, const std::string& method,
                          const codec::Value& arguments = {}) {
    return callOn(messenger_.messenger(), channel, method, arguments);
  }

 private:
  ScopedInProcessMessenger messenger_;
};

}  // namespace quillet::test
