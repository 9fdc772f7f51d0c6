#include "plugins/text_clipboard/linux/text_clipboard_plugin.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/common/channel_arguments.h"

namespace quillet::plugins {

namespace {

class TextClipboardPlugin : public engine::Plugin {
 public:
  explicit TextClipboardPlugin(engine::PluginRegistrar* registrar)
      : channel_(registrar->messenger(), kTextClipboardChannel) {
    channel_.setMethodCallHandler(
        [](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          if (call.method != "setText") return result->notImplemented();
          const auto text = stringArgument(call.arguments, "text");
          if (!text) return result->error(kBadArguments, "Expected a text");
          QClipboard* clipboard = QGuiApplication::clipboard();
          clipboard->setText(QString::fromStdString(*text));
          // Taking the selection is synchronous; a refusal shows as not
          // owning it afterwards.
          if (!clipboard->ownsClipboard())
            return result->error("clipboard_write_failed", "Could not write text to clipboard");
          result->success();
        });
  }

  ~TextClipboardPlugin() override { channel_.setMethodCallHandler({}); }

 private:
  codec::MethodChannel channel_;
};

}  // namespace

void registerTextClipboardPlugin(engine::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<TextClipboardPlugin>(registrar));
}

}  // namespace quillet::plugins
