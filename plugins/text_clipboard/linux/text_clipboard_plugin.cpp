/*
 * Registers the text clipboard channel on Linux. Each call is answered through the shared handler
 * with a writer that sets the text on Qt's clipboard, and this writer never returns NotText.
 */
#include "plugins/text_clipboard/linux/text_clipboard_plugin.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/common/channel_plugin.h"

namespace quillet::plugins {

namespace {

TextWrite writeText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // QString::fromStdString reads the bytes as UTF-8, so every std::string is accepted as text.
  clipboard->setText(QString::fromStdString(text));
  // Taking the selection is synchronous; a refusal shows as not owning it
  // afterwards.
  return clipboard->ownsClipboard() ? TextWrite::Written : TextWrite::Failed;
}

}  // namespace

void registerTextClipboardPlugin(engine::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<ChannelPlugin>(
      registrar->messenger(), kTextClipboardChannel,
      [](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
        // The handler turns Failed into "clipboard_write_failed".
        handleTextClipboardCall(call, *result, writeText);
      }));
}

}  // namespace quillet::plugins
