#include "plugins/text_clipboard/windows/text_clipboard_plugin.h"

#include <cstring>
#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/windows/plugin_registrar.h"
#include "engine/windows/text_encoding.h"
#include "plugins/common/channel_arguments.h"

namespace quillet::plugins {

namespace {

// Puts text on the clipboard for window; false when the clipboard cannot be
// opened, emptied or written, or the memory cannot be had.
bool writeText(HWND window, const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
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
  const bool written = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  if (!written) GlobalFree(block);
  return written;
}

class TextClipboardPlugin : public engine::windows::Plugin {
 public:
  explicit TextClipboardPlugin(engine::windows::PluginRegistrar* registrar)
      : channel_(registrar->messenger(), kTextClipboardChannel) {
    channel_.setMethodCallHandler(
        [registrar](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          if (call.method != "setText") return result->notImplemented();
          const auto text = stringArgument(call.arguments, "text");
          const auto wide = text ? engine::windows::toUtf16(*text) : std::nullopt;
          if (!wide) return result->error(kBadArguments, "Expected a text");
          if (!writeText(registrar->topLevelWindow(), *wide))
            return result->error("clipboard_write_failed", "Could not write text to clipboard");
          result->success();
        });
  }

  ~TextClipboardPlugin() override { channel_.setMethodCallHandler({}); }

 private:
  codec::MethodChannel channel_;
};

}  // namespace

void registerTextClipboardPlugin(engine::windows::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<TextClipboardPlugin>(registrar));
}

}  // namespace quillet::plugins
