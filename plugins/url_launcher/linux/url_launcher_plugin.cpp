#include "plugins/url_launcher/linux/url_launcher_plugin.h"

#include <QDesktopServices>
#include <QUrl>

#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/common/channel_arguments.h"

namespace quillet::plugins {

namespace {

bool openExternally(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) return false;
  if ((scheme == "http" || scheme == "https") && url.host().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

class UrlLauncherPlugin : public engine::Plugin {
 public:
  explicit UrlLauncherPlugin(engine::PluginRegistrar* registrar)
      : channel_(registrar->messenger(), kUrlLauncherChannel) {
    channel_.setMethodCallHandler(
        [](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          if (call.method != "launch") return result->notImplemented();
          const auto url = stringArgument(call.arguments, "url");
          if (!url) return result->error(kBadArguments, "Expected a url");
          result->success(codec::Value(openExternally(*url)));
        });
  }

  ~UrlLauncherPlugin() override { channel_.setMethodCallHandler({}); }

 private:
  codec::MethodChannel channel_;
};

}  // namespace

void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<UrlLauncherPlugin>(registrar));
}

}  // namespace quillet::plugins
