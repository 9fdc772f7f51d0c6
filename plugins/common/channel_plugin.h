// A plug-in that is one channel and its handler, for either engine. The
// handler goes with the plug-in.
#pragma once

#include <utility>

#include "engine/codec/method_channel.h"
#include "engine/plugin.h"

namespace quillet::plugins {

class ChannelPlugin : public engine::Plugin {
 public:
  ChannelPlugin(codec::BinaryMessenger* messenger, const char* channel,
                codec::MethodCallHandler handler)
      : channel_(messenger, channel) {
    channel_.setMethodCallHandler(std::move(handler));
  }
  ~ChannelPlugin() override { channel_.setMethodCallHandler({}); }

 private:
  codec::MethodChannel channel_;
};

}  // namespace quillet::plugins
