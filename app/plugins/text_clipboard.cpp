#include "app/plugins/text_clipboard.h"

#include "app/platform/platform_channel.h"

namespace quillet {

Task<void> TextClipboard::setText(QString text) {
  static const MethodChannel channel{"quillet/text_clipboard"};
  co_await channel.invokeMethod("setText",
                                codec::Value(codec::Map{{codec::Value("text"), toValue(text)}}));
}

}  // namespace quillet
