/*
 * Registers the text clipboard channel on Windows. The text is converted to UTF-16, copied into
 * movable global memory and set as CF_UNICODETEXT, with the host's top-level window given to
 * OpenClipboard.
 */
#include "plugins/text_clipboard/windows/text_clipboard_plugin.h"

#include <cstring>
#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/windows/plugin_registrar.h"
#include "engine/windows/text_encoding.h"
#include "plugins/common/channel_plugin.h"

namespace quillet::plugins {

namespace {

// Puts text on the clipboard for window; false when the clipboard cannot be
// opened, emptied or written, or the memory cannot be had.
bool writeText(HWND window, const std::wstring& text) {
  // The size counts the terminating null, so "hi" needs 3 wchar_t or 6 bytes, and the memcpy
  // copies that null too.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // SetClipboardData takes memory allocated as movable.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return false;
  void* target = GlobalLock(block);
  if (!target) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(target, text.c_str(), bytes);
  GlobalUnlock(block);
  if (!OpenClipboard(window)) {
    GlobalFree(block);
    return false;
  }
  // EmptyClipboard must follow OpenClipboard before new data is set. The && skips SetClipboardData
  // if emptying fails.
  const bool written = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  // After a successful SetClipboardData the system owns the block, so it is freed only on failure.
  if (!written) GlobalFree(block);
  return written;
}

}  // namespace

void registerTextClipboardPlugin(engine::windows::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<ChannelPlugin>(
      registrar->messenger(), kTextClipboardChannel,
      [registrar](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
        handleTextClipboardCall(call, *result, [registrar](const std::string& text) {
          const auto wide = engine::windows::toUtf16(text);
          // A text toUtf16 cannot convert is reported as NotText, which the handler answers with
          // "bad_arguments".
          if (!wide) return TextWrite::NotText;
          return writeText(registrar->topLevelWindow(), *wide) ? TextWrite::Written
                                                               : TextWrite::Failed;
        });
      }));
}

}  // namespace quillet::plugins
