/*
 * Answers "launch" calls by passing the url to a platform opener and returning the opener's
 * boolean as the success value.
 */
#include "plugins/url_launcher/url_launcher_channel.h"

#include "plugins/common/channel_arguments.h"

namespace quillet::plugins {

void handleUrlLauncherCall(const codec::MethodCall& call, codec::MethodResult& result,
                           const std::function<bool(const std::string& url)>& open) {
  if (call.method != "launch") return result.notImplemented();
  const auto url = stringArgument(call.arguments, "url");
  if (!url) return result.error(kBadArguments, "Expected a url");
  // A refused or failed open is still a success answer, carrying false; only a missing url is an
  // error.
  result.success(codec::Value(open(*url)));
}

}  // namespace quillet::plugins
