// The text clipboard's channel, the same on every platform.
//
// Channel "quillet/text_clipboard":
//   app -> host  "setText" {"text": string} -> null once the clipboard holds
//                the text; errors "bad_arguments" (no text, or one the
//                platform cannot take as text) and "clipboard_write_failed"
//                (the clipboard could not be written)
#pragma once

#include <functional>
#include <string>

#include "engine/codec/method_channel.h"

namespace quillet::plugins {

inline constexpr const char* kTextClipboardChannel = "quillet/text_clipboard";

enum class TextWrite { Written, Failed, NotText };

// Answers one call; write puts a UTF-8 text on the system clipboard.
void handleTextClipboardCall(const codec::MethodCall& call, codec::MethodResult& result,
                             const std::function<TextWrite(const std::string& text)>& write);

}  // namespace quillet::plugins
