// The app's side of the text clipboard plug-in.
//
// Channel "quillet/text_clipboard": "setText" {"text": string} -> null once
// the text is on the clipboard; the plug-in's refusal ("clipboard_write_failed")
// arrives as a ChannelError.
#pragma once

#include <QString>

#include "core/task.h"

namespace quillet {

class TextClipboard {
 public:
  TextClipboard() = delete;

  // Completes once the text is on the clipboard; fails when it could not be
  // written.
  static Task<void> setText(QString text);
};

}  // namespace quillet
