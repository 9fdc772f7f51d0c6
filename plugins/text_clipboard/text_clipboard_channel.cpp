/*
 * Answers "setText" calls by handing the text to a platform writer and turning its TextWrite
 * outcome into the channel's answer.
 */
#include "plugins/text_clipboard/text_clipboard_channel.h"

#include "plugins/common/channel_arguments.h"

namespace quillet::plugins {

void handleTextClipboardCall(const codec::MethodCall& call, codec::MethodResult& result,
                             const std::function<TextWrite(const std::string& text)>& write) {
  if (call.method != "setText") return result.notImplemented();
  const auto text = stringArgument(call.arguments, "text");
  // A missing or non-text argument skips the writer and takes the NotText path. That is the same
  // error a writer gives for a text the platform cannot convert.
  const TextWrite written = text ? write(*text) : TextWrite::NotText;
  if (written == TextWrite::NotText) return result.error(kBadArguments, "Expected a text");
  if (written == TextWrite::Failed)
    return result.error("clipboard_write_failed", "Could not write text to clipboard");
  result.success();
}

}  // namespace quillet::plugins
