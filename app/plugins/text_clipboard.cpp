/*
 * Sends the text under the "text" key and completes when the plug-in answers.
 */
#include "app/plugins/text_clipboard.h"

namespace quillet {

Task<void> TextClipboard::setText(QString text) const {
  co_await channel_.invokeMethod("setText",
                                 codec::Value(codec::Map{{codec::Value("text"), toValue(text)}}));
}

}  // namespace quillet
