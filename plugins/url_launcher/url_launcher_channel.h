// The URL launcher's channel, the same on every platform.
//
// Channel "quillet/url_launcher":
//   app -> host  "launch" {"url": string} -> true when the system's handler
//                was started for it, false when it could not be, or when the
//                URL is not an http, https or mailto address; error
//                "bad_arguments" without a url
#pragma once

#include <functional>
#include <string>

#include "engine/codec/method_channel.h"

namespace quillet::plugins {

inline constexpr const char* kUrlLauncherChannel = "quillet/url_launcher";

// Answers one call; open hands a URL to the system and says whether it did.
void handleUrlLauncherCall(const codec::MethodCall& call, codec::MethodResult& result,
                           const std::function<bool(const std::string& url)>& open);

}  // namespace quillet::plugins
