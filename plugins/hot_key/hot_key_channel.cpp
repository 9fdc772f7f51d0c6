/*
 * Dispatches the app's calls on the hot-key channel. "register" is parsed by readHotKeyRequest and
 * handed to the registry, which answers it; "unregister" and "unregisterAll" are answered with
 * success here once the registry returns.
 */
#include "plugins/hot_key/hot_key_channel.h"

#include "plugins/common/channel_arguments.h"

namespace quillet::plugins {

void handleHotKeyCall(HotKeyRegistry& registry, const codec::MethodCall& call,
                      codec::MethodResult& result) {
  if (call.method == "register") {
    const auto request = readHotKeyRequest(call.arguments);
    // Any shape readHotKeyRequest rejects, a scope other than "system" included, gets this one
    // error.
    if (!request)
      return result.error(kBadArguments,
                          "Expected identifier, key, modifiers and scope \"system\"");
    registry.registerHotKey(*request, result);
  } else if (call.method == "unregister") {
    const auto identifier = stringArgument(call.arguments, "identifier");
    if (!identifier) return result.error(kBadArguments, "Expected an identifier");
    // The registry's unregister reports nothing, so an identifier that was never registered is
    // answered with success too.
    registry.unregister(*identifier);
    result.success();
  } else if (call.method == "unregisterAll") {
    registry.unregisterAll();
    result.success();
  } else {
    result.notImplemented();
  }
}

}  // namespace quillet::plugins
