/*
 * Sends the fully encoded URL and passes the plug-in's boolean reply on.
 */
#include "app/plugins/url_launcher.h"

#include "core/errors.h"

namespace quillet {

Task<bool> UrlLauncher::launchUrl(QUrl url) const {
  const codec::Value reply = co_await channel_.invokeMethod(
      "launch",
      codec::Value(codec::Map{{codec::Value("url"), toValue(url.toString(QUrl::FullyEncoded))}}));
  const bool* opened = reply.getIf<bool>();
  // Any reply but a boolean, null included, fails with TypeError.
  if (!opened) throw TypeError(QStringLiteral("The URL launcher did not answer with a boolean"));
  co_return *opened;
}

}  // namespace quillet
