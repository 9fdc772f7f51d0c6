// A plug-in that is one channel and its handler, for either engine: the
// engine's Plugin base is the parameter. The handler goes with the plug-in.
#pragma once

#include <utility>

#include "engine/codec/method_channel.h"

namespace quillet::plugins {

template <typename PluginBase>
class ChannelPlugin : public PluginBase {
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
