// The app's side of the text clipboard plug-in.
//
// Channel "quillet/text_clipboard": "setText" {"text": string} -> null once
// the text is on the clipboard; the plug-in's refusal ("clipboard_write_failed")
// arrives as a ChannelError.
#pragma once

#include <QString>

#include "app/platform/platform_channel.h"
#include "core/task.h"

namespace quillet {

class TextClipboard {
 public:
  // Over `messenger` (which must outlive this client), else over the app's
  // messenger at each call.
  explicit TextClipboard(codec::BinaryMessenger* messenger = nullptr)
      : channel_("quillet/text_clipboard", messenger) {}

  // Completes once the text is on the clipboard; fails when it could not be
  // written.
  Task<void> setText(QString text) const;

 private:
  PlatformChannel channel_;
};

}  // namespace quillet
