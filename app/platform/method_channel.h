// The app's channels to the host, and ChannelMessanger, which asks the host
// for copy feedback and installs the handler of the app's preferences channel.
// The channels are PlatformChannels (platform_channel.h); this module keeps
// its established name. "ChannelMessanger" is spelled so on purpose: it is
// the class's established public name.
#pragma once

#include <QString>
#include <QtGlobal>

#include "app/platform/platform_channel.h"
#include "core/task.h"

namespace quillet {

// The host's clipboard image channel: "readImage", "writeImage".
inline const PlatformChannel kImageChannel{"com.vessant.orrel.quillet.windows.image"};
// The host's copy feedback channel: "sound", "rotate".
inline const PlatformChannel kFeedbackChannel{"com.vessant.orrel.quillet.windows.feedback"};
// The app's own preferences channel; the host never sends on it.
inline const PlatformChannel kPreferencesChannel{"com.vessant.orrel.quillet.macos"};

class ChannelMessanger {
 public:
  ChannelMessanger() = delete;

  // Asks the host for "sound" or "rotate" (exact names) and waits for its
  // answer; any other name sends nothing. An error reply is logged as an
  // error and swallowed; other failures reach the caller.
  static Task<void> sendMessage(QString name);

  // Installs handler on the preferences channel, replacing the earlier one;
  // an empty handler removes it. Gives the installation's number, for
  // removeMethodCallHandler().
  static quint64 setMethodCallHandler(PlatformChannel::Handler handler);
  // Removes the handler of that installation, unless another one has been
  // installed since: an owner that goes removes only what it installed.
  static void removeMethodCallHandler(quint64 installation);
};

}  // namespace quillet
