/*
 * Sends copy-feedback requests to the host and numbers each installation of the preferences
 * handler. A later remover then only clears the handler it installed itself.
 */
#include "app/platform/method_channel.h"

#include "app/util/logger.h"

namespace quillet {

Task<void> ChannelMessanger::sendMessage(QString name) {
  if (name != QLatin1String("sound") && name != QLatin1String("rotate")) co_return;
  try {
    co_await kFeedbackChannel.invokeMethod(name.toStdString());
  } catch (const ChannelError& error) {
    appLogger().error(
        QStringLiteral("Copy feedback \"%1\" failed: %2").arg(name, describeError(error)));
  }
}

namespace {

// The number of the preferences channel's last installation (0: none yet).
quint64 lastInstallation = 0;

}  // namespace

quint64 ChannelMessanger::setMethodCallHandler(PlatformChannel::Handler handler) {
  kPreferencesChannel.setMethodCallHandler(std::move(handler));
  // Numbers start at 1, and every call gets a new one, even one with an empty handler. That makes
  // every earlier number stale.
  return ++lastInstallation;
}

void ChannelMessanger::removeMethodCallHandler(quint64 installation) {
  if (installation != lastInstallation) return;
  kPreferencesChannel.removeMethodCallHandler();
}

}  // namespace quillet
