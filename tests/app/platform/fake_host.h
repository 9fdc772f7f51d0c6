// FakeHost: the host side of the app's channels inside a test. It installs an
// in-process messenger as the app's messenger and sets handlers on it the way
// the host program and the plug-ins do.
#pragma once

#include <string>

#include "app/platform/engine_binding.h"
#include "core/wait.h"
#include "engine/codec/method_channel.h"

namespace quillet::test {

class FakeHost {
 public:
  void handle(const std::string& channel, codec::MethodCallHandler handler) {
    codec::MethodChannel(&messenger_.messenger(), channel).setMethodCallHandler(std::move(handler));
  }

  // Calls the app on channel and waits for its reply.
  codec::MethodReply call(const std::string& channel, const std::string& method,
                          const codec::Value& arguments = {}) {
    std::optional<codec::MethodReply> reply;
    bool done = false;
    codec::MethodChannel(&messenger_.messenger(), channel)
        .invokeMethod(method, arguments, [&](std::optional<codec::MethodReply> r) {
          reply = std::move(r);
          done = true;
        });
    waitUntil([&] { return done; });
    return reply.value_or(codec::MethodReply::error("undecodable reply"));
  }

 private:
  ScopedInProcessMessenger messenger_;
};

}  // namespace quillet::test
