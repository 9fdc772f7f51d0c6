#include "app/plugins/url_launcher.h"

#include "app/platform/platform_channel.h"
#include "core/errors.h"

namespace quillet {

Task<bool> UrlLauncher::launchUrl(QUrl url) {
  static const MethodChannel channel{"quillet/url_launcher"};
  const codec::Value reply = co_await channel.invokeMethod(
      "launch",
      codec::Value(codec::Map{{codec::Value("url"), toValue(url.toString(QUrl::FullyEncoded))}}));
  const bool* opened = reply.getIf<bool>();
  if (!opened) throw TypeError(QStringLiteral("The URL launcher did not answer with a boolean"));
  co_return *opened;
}

}  // namespace quillet
