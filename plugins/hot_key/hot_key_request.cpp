/*
 * Turns a "register" call's argument map into a HotKeyRequest and returns nothing at the first
 * part of the wrong shape. Modifier names are copied unchecked and left to each platform's lookup.
 */
#include "plugins/hot_key/hot_key_request.h"

#include "plugins/common/channel_arguments.h"

namespace quillet::plugins {

std::optional<HotKeyRequest> readHotKeyRequest(const codec::Value& arguments) {
  HotKeyRequest request;
  const auto identifier = stringArgument(arguments, "identifier");
  if (!identifier) return std::nullopt;
  request.identifier = *identifier;

  const codec::Value* key = arguments.find("key");
  const codec::Value* keyCode = key ? key->find("keyCode") : nullptr;
  // Either integer width is taken. A missing or non-integer keyCode leaves qtKey at 0, which the
  // check below rejects along with an explicit 0.
  if (keyCode && keyCode->getIf<std::int32_t>()) request.qtKey = *keyCode->getIf<std::int32_t>();
  if (keyCode && keyCode->getIf<std::int64_t>()) request.qtKey = *keyCode->getIf<std::int64_t>();
  if (request.qtKey == 0) return std::nullopt;

  if (const codec::Value* modifiers = arguments.find("modifiers")) {
    const auto* list = modifiers->getIf<codec::List>();
    if (!list) return std::nullopt;
    for (const codec::Value& name : *list) {
      // A non-text entry becomes an empty name, which the platform lookups reject with
      // "unsupported_key" rather than "bad_arguments".
      const auto* text = name.getIf<std::string>();
      // Not a text: a name the plug-ins do not know either.
      request.modifiers.push_back(text ? *text : std::string());
    }
  }
  // A missing scope is accepted. A non-text scope reads as nothing, which differs from "system"
  // and is rejected.
  if (arguments.find("scope") && stringArgument(arguments, "scope") != "system")
    return std::nullopt;
  return request;
}

}  // namespace quillet::plugins
