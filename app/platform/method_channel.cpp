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

void ChannelMessanger::setMethodCallHandler(PlatformChannel::Handler handler) {
  kPreferencesChannel.setMethodCallHandler(std::move(handler));
}

}  // namespace quillet
