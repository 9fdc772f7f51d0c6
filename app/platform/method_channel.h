// The app's channels to the host, and ChannelMessanger, which asks the host
// for copy feedback and installs the handler of the app's preferences channel.
#pragma once

#include <QString>

#include "app/platform/platform_channel.h"
#include "core/task.h"

namespace quillet {

// The host's clipboard image channel: "readImage", "writeImage".
inline const MethodChannel kImageChannel{"com.vessant.orrel.quillet.windows.image"};
// The host's copy feedback channel: "sound", "rotate".
inline const MethodChannel kFeedbackChannel{"com.vessant.orrel.quillet.windows.feedback"};
// The app's own preferences channel; the host never sends on it.
inline const MethodChannel kPreferencesChannel{"com.vessant.orrel.quillet.macos"};

class ChannelMessanger {
 public:
  ChannelMessanger() = delete;

  // Asks the host for "sound" or "rotate" (exact names) and waits for its
  // answer; any other name sends nothing. An error reply is logged as an
  // error and swallowed; other failures reach the caller.
  static Task<void> sendMessage(QString name);

  // Installs handler on the preferences channel, replacing the earlier one;
  // an empty handler removes it.
  static void setMethodCallHandler(MethodChannel::Handler handler);
};

}  // namespace quillet
