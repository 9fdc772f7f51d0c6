/*
 * Registers the URL launcher channel on Linux with an opener that hands only web and mail links to
 * the desktop.
 */
#include "plugins/url_launcher/linux/url_launcher_plugin.h"

#include <QDesktopServices>
#include <QUrl>

#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/common/channel_plugin.h"

namespace quillet::plugins {

namespace {

bool openExternally(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) return false;
  if ((scheme == "http" || scheme == "https") && url.host().isEmpty()) return false;
  // The result is whether the desktop took the request.
  return QDesktopServices::openUrl(url);
}

}  // namespace

void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<ChannelPlugin>(
      registrar->messenger(), kUrlLauncherChannel,
      [](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
        handleUrlLauncherCall(call, *result, openExternally);
      }));
}

}  // namespace quillet::plugins
