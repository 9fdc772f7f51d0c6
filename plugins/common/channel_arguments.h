// Reading the arguments of a channel call: the app sends maps with string
// keys; anything else is a bad argument that gets an error reply.
#pragma once

#include <optional>
#include <string>

#include "engine/codec/value.h"

namespace quillet::plugins {

// The string stored under key in the map arguments, or nothing (also when
// arguments is not a map or the value is of another kind).
std::optional<std::string> stringArgument(const codec::Value& arguments, const char* key);

// The error code every plug-in answers for arguments of the wrong shape.
inline constexpr const char* kBadArguments = "bad_arguments";

}  // namespace quillet::plugins
