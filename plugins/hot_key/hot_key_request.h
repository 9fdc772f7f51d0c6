// The arguments of the hot-key plug-in's "register" call, read the same way on
// every platform (see the plug-ins' headers for the channel).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/value.h"

namespace quillet::plugins {

struct HotKeyRequest {
  std::string identifier;
  std::int64_t qtKey = 0;              // a Qt key code, not 0
  std::vector<std::string> modifiers;  // names as sent ("alt", "control", ...)
};

// The request, or nothing when the arguments have another shape: no
// identifier, no integer key code (or 0), modifiers that are no list of
// texts, or a scope other than "system".
std::optional<HotKeyRequest> readHotKeyRequest(const codec::Value& arguments);

}  // namespace quillet::plugins
