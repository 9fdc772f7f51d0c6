#include "plugins/common/channel_arguments.h"

namespace quillet::plugins {

// Looks the key up in the argument map and returns a copy of the value only when it holds a
// std::string.
std::optional<std::string> stringArgument(const codec::Value& arguments, const char* key) {
  const codec::Value* value = arguments.find(key);
  if (value == nullptr) return std::nullopt;
  if (const auto* text = value->getIf<std::string>()) return *text;
  return std::nullopt;
}

}  // namespace quillet::plugins
